"""Helpers of the fixture tests of screening, caches and residuals: sample-catalog element
sets, epochs counted from 2024-03-01 00:00 UTC, the brute-force truth of ca_oracle.py, and
the comparison of access reports with its brute-force elevation."""

import pytest

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch

import ca_oracle

START_DS50 = ca_oracle.START_JD - ca_oracle.DS50_JD  # 2024-03-01 00:00 UTC
MINUTE = 1.0 / 1440.0


def catalog_rows():
    """{norad: (norad, line 1, line 2)} of the sample catalog."""
    return {n: (n, l1, l2) for n, l1, l2 in ca_oracle.read_catalog()}


def epoch(days_after_start):
    return Epoch.from_days_since_1950(START_DS50 + days_after_start, TimeSystem.UTC)


def satellite(row):
    return Satellite.from_tle(TLE.from_lines(row[-2], row[-1]))


def truth(rows, day0, day1, distance):
    """{(i, j): Approach} of the least approach under `distance` km of every pair of `rows`
    over [day0, day1] (days after START), seconds counted from day0."""
    found, _ = ca_oracle.Oracle(rows, day0, day1).approaches(distance)
    return found


def assert_at(ca, approach, day0, what):
    """The reported approach is the true minimum to 1 m and 1 ms."""
    assert ca.distance == pytest.approx(approach.distance, abs=1e-3), what
    at = (ca.epoch.days_since_1950 - START_DS50 - day0) * 86400.0
    assert at == pytest.approx(approach.seconds, abs=1e-3), what


# The access fixtures' site and window: Boulder, 2024-02-29 00:00 UTC for a day and 2.5 minutes.
ACCESS_SITE = ("Boulder", 40.0, -105.0, 1.6)  # geodetic latitude, longitude (deg), height (km)
ACCESS_START, ACCESS_END = 27088.0, 27089.0 + 150.0 / 86400.0


def assert_passes(accesses, lines, min_el, min_minutes):
    """The accesses (HorizonAccess records over the access window from ACCESS_SITE) are the
    brute force's passes of the element set `lines` above min_el (deg) lasting min_minutes
    or longer, each crossing within 1 ms (ca_oracle.py, notes 7-10)."""
    day0 = ACCESS_START - START_DS50
    oracle = ca_oracle.Oracle([(0,) + tuple(lines)], day0, day0 + (ACCESS_END - ACCESS_START))
    passes = oracle.passes([ACCESS_SITE], [min_el])[(0, 0, min_el)]
    tally = ca_oracle.Tally()
    found = ca_oracle.accesses_by(accesses, lambda a: 0, day0).get(0, [])
    ca_oracle.tally_passes(tally, passes, found, min_minutes * 60.0, f"{lines[0][2:7]} above {min_el:g} deg")
    assert tally.failures == []
    assert tally.checked > 0 and tally.matched == tally.checked
