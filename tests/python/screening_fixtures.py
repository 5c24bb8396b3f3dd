"""Helpers of the fixture tests of screening, caches and residuals: sample-catalog element
sets, epochs counted from 2024-03-01 00:00 UTC, the brute-force truth of ca_oracle.py, and
the comparison of access reports with the brute-force elevation of
test_access_brute_force.py."""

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


def assert_passes(accesses, oracle, min_el, min_minutes):
    """The accesses (day-count pairs) are the oracle's passes above min_el (deg) lasting
    min_minutes or longer, start and end within a second; passes within 30 s of the
    minimum duration or culminating within 0.5 deg of min_el are left out of the count."""
    passes = oracle.passes(min_el)
    clear = [(s, e) for s, e, peak in passes if abs((e - s) * 1440.0 - min_minutes) > 0.5 and peak > min_el + 0.5]
    assert len(passes) == len(clear)  # nothing ambiguous in these fixtures
    clear = [(s, e) for s, e in clear if (e - s) * 1440.0 > min_minutes]
    assert len(accesses) == len(clear)
    for (s, e), (ps, pe) in zip(accesses, clear):
        assert abs(s - ps) * 86400.0 < 1.0 and abs(e - pe) * 86400.0 < 1.0, (s, ps, e, pe)
