"""Horizon accesses of 40 LEO objects of the shipped sample catalog from one site over a day
and 2.5 minutes (a whole number of no sampling step, so the last one is shorter), through
the constellation's and the satellite's access reports, against the brute force of
ca_oracle.py (notes 7-10): python3-sgp4 (WGS-72) propagates the element sets read straight
from the file, the elevation at the site is our own (TEME turned into the Earth-fixed frame by
the IAU-1982 GMST, UT1 = UTC, no polar motion, the site on the WGS-72 ellipsoid), and every
pass is found, its crossings located to a microsecond.

The reports are exact: every pass at least min_duration long is reported and no other, each
access starting and ending within 1 ms of the crossings of the propagated elevation (or at
the span's start or end). Minimum durations of 2, 8 and 20 minutes sample the elevation every
1, 4 and 10 minutes.
"""

import math

import pytest

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeSpan

import ca_oracle

START, END = 27088.0, 27089.0 + 150.0 / 86400.0  # 2024-02-29 00:00 UTC, a day and 2.5 minutes
DAY0 = START - (ca_oracle.START_JD - ca_oracle.DS50_JD)  # = 0, days after the oracle's origin
SITE = ("Boulder", 40.0, -105.0, 1.6)  # geodetic latitude, longitude (deg), height (km)
# (minimum duration in minutes, minimum elevation in deg): sampling steps of 1, 4 and 10
# minutes; the last threshold is low enough for passes of 20 minutes to exist in LEO.
CASES = [(2.0, 10.0), (8.0, 5.0), (20.0, -10.0)]


def leo_sample(count=40):
    """`count` near-circular LEO rows of the catalog spread evenly over its mean motions."""
    leo = [row for row in ca_oracle.read_catalog()
           if 11.25 < float(row[2][52:63]) < 16.0 and float("0." + row[2][26:33]) < 0.02]
    leo.sort(key=lambda row: (float(row[2][52:63]), row[1][2:7]))
    return [leo[round(k * (len(leo) - 1) / (count - 1))] for k in range(count)]


@pytest.fixture(scope="module")
def sample():
    """The rows and the brute force's passes {(row index, 0, min_el): Passes}."""
    rows = leo_sample()
    oracle = ca_oracle.Oracle(rows, DAY0, DAY0 + (END - START))
    return rows, oracle.passes([SITE], sorted({min_el for _, min_el in CASES}))


def satellites(rows):
    out = []
    for norad, l1, l2 in rows:
        s = Satellite.from_tle(TLE.from_lines(l1, l2))
        s.id = str(norad)
        out.append(s)
    return out


def constellation_accesses(rows, min_el, min_duration):
    c = Constellation()
    for s in satellites(rows):
        c[s.id] = s
    report = c.get_horizon_access_report(Observatory(*SITE[1:]), Epoch.from_days_since_1950(START, TS.UTC),
                                         Epoch.from_days_since_1950(END, TS.UTC), min_el, min_duration)
    return report.accesses


def satellite_accesses(rows, min_el, min_duration):
    out = []
    for s in satellites(rows):
        report = s.get_observatory_access_report([Observatory(*SITE[1:])], Epoch.from_days_since_1950(START, TS.UTC),
                                                 Epoch.from_days_since_1950(END, TS.UTC), min_el, min_duration)
        out.extend(report.accesses)
    return out


@pytest.mark.parametrize("minutes,min_el", CASES)
@pytest.mark.parametrize("road", ["constellation", "satellite"])
def test_accesses_match_brute_force(sample, road, minutes, min_el):
    rows, passes = sample
    index = {str(norad): k for k, (norad, _, _) in enumerate(rows)}
    got = (constellation_accesses if road == "constellation" else satellite_accesses)(
        rows, min_el, TimeSpan.from_minutes(minutes))
    by_object = ca_oracle.accesses_by(got, lambda a: index[a.satellite_id], DAY0)
    for a in got:  # the crossings are where the elevation is min_el
        for state, edge in ((a.start, START), (a.end, END)):
            if not math.isclose(state.epoch.days_since_1950, edge, abs_tol=1e-9):
                assert state.elevation == pytest.approx(min_el, abs=1e-6)
    tally = ca_oracle.Tally()
    for k, (norad, _, _) in enumerate(rows):
        ca_oracle.tally_passes(tally, passes[(k, 0, min_el)], by_object.get(k, []), minutes * 60.0,
                               f"{norad} above {min_el:g} deg")
    assert tally.failures == []
    assert tally.checked > 20 and tally.matched == tally.checked
