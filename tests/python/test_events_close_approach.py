"""Close approaches between ephemerides built by satellites on a one-minute grid, against a
brute-force search over python3-sgp4 states every second; manoeuvre events and their
report lists.

The element sets are loaded once by this package (through its own SGP4) and once by
python3-sgp4, the oracle; the two agree to millimetres, far below the interpolation error
of a one-minute grid (0.4 m in LEO, a few mm in GEO)."""

import functools
import math

import numpy as np
import pytest

from orvantis._orvantis import events as V
from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeSpan
from sgp4.api import WGS72, Satrec

JD_DS50 = 2433281.5
START = 26450.0  # 2022-06-01 00:00 UTC; the element sets' epoch is noon


def checked(line):
    line = line.ljust(68)[:68]
    return line + str(sum(int(c) if c.isdigit() else (c == "-") for c in line) % 10)


ISS = ("1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999",
       "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 3456")
SSO = ("1 43013U 17073A   22152.50000000  .00000100  00000-0  50000-4 0  999",
       "2 43013  97.8000 120.0000 0010000  90.0000 270.0000 15.20000000 2345")
GEO_A = ("1 41866U 16071A   22152.50000000 -.00000100  00000-0  00000+0 0  999",
         "2 41866   0.0300  90.0000 0001500 270.0000 180.0000  1.00270000 2000")
GEO_B = ("1 41867U 16071B   22152.50000000 -.00000100  00000-0  00000+0 0  999",
         "2 41867   0.0300  90.0000 0006000 270.0000 180.0500  1.00280000 2000")


def epoch(days):
    return Epoch.from_days_since_1950(days, TS.UTC)


@functools.lru_cache(maxsize=None)
def satrec(lines):
    return Satrec.twoline2rv(checked(lines[0]), checked(lines[1]), WGS72)


def positions(lines, ds50):
    sat = satrec(lines)
    ds50 = np.atleast_1d(ds50)
    whole = np.floor(ds50)
    err, r, _ = sat.sgp4_array(JD_DS50 + whole, ds50 - whole)
    assert not np.any(err)
    return r


def brute_force(a, b, span_days):
    """Global minimum of the separation: every second, then golden-section search."""
    ds50 = START + np.arange(int(span_days * 86400) + 1) / 86400.0
    d = np.linalg.norm(positions(a, ds50) - positions(b, ds50), axis=1)
    k = int(np.argmin(d))

    def dist(t):
        return float(np.linalg.norm(positions(a, t) - positions(b, t)))

    lo, hi = ds50[k] - 1 / 86400.0, ds50[k] + 1 / 86400.0
    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(60):
        m1, m2 = hi - g * (hi - lo), lo + g * (hi - lo)
        if dist(m1) < dist(m2):
            hi = m2
        else:
            lo = m1
    t = 0.5 * (lo + hi)
    return t, dist(t)


def ephemeris(lines, span_days):
    sat = Satellite.from_tle(TLE.from_lines(checked(lines[0]), checked(lines[1])))
    return sat.get_ephemeris(epoch(START), epoch(START + span_days), TimeSpan.from_minutes(1.0))


# distance tolerance: twice the one-minute interpolation error of SGP4 states measured for
# the orbit class; epoch tolerance: that of a minimum of this sharpness (a crossing at
# km/s in LEO; a slow, flat minimum between GEO neighbours).
@pytest.mark.parametrize(
    "a, b, dist_tol_km, time_tol_s",
    [(ISS, SSO, 1.5e-3, 0.1), (GEO_A, GEO_B, 2.5e-3, 30.0)],
    ids=["leo_crossing", "geo_neighbours"],
)
def test_close_approach_against_brute_force(a, b, dist_tol_km, time_tol_s):
    t, d = brute_force(a, b, 1.0)
    ca = ephemeris(a, 1.0).get_close_approach(ephemeris(b, 1.0), 1000.0)
    assert isinstance(ca, V.CloseApproach)
    assert ca.primary_id != ca.secondary_id
    assert abs(ca.distance - d) <= dist_tol_km
    assert abs((ca.epoch.days_since_1950 - t) * 86400.0) <= time_tol_s
    # Strictly below the threshold only.
    assert ephemeris(a, 1.0).get_close_approach(ephemeris(b, 1.0), ca.distance) is None


AFTER = ("1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999",
         "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.50300000 3457")


def maneuver_events():
    """The ISS element set before and after raising its mean motion by 0.005 rev/day, and
    the same with the roles swapped."""
    before = Satellite.from_tle(TLE.from_lines(checked(ISS[0]), checked(ISS[1])))
    after = Satellite.from_tle(TLE.from_lines(checked(AFTER[0]), checked(AFTER[1])))
    s, e = epoch(START), epoch(START + 1.0)
    first = before.get_maneuver_event(after, s, e, 50.0, 0.1)
    second = after.get_maneuver_event(before, s, e, 50.0, 0.1)
    return first, second


def test_maneuver_events_are_mostly_in_track():
    first, second = maneuver_events()
    for ev, sign in [(first, 1.0), (second, -1.0)]:
        assert isinstance(ev, V.ManeuverEvent)
        # v da / (2a) with da = (2/3) a dn/n = 1.46 km: 0.82 m/s in-track.
        assert ev.delta_v.y * sign == pytest.approx(0.82, abs=0.05)
        assert abs(ev.delta_v.x) < 0.05 and abs(ev.delta_v.z) < 0.05
        assert abs((ev.epoch.days_since_1950 - (START + 0.5)) * 86400.0) < 600.0


def test_maneuver_report_takes_copies_of_a_list_of_events():
    first, second = maneuver_events()
    report = V.ManeuverReport(epoch(START), epoch(START + 1.0), 50.0, 0.1)
    assert report.maneuvers == []
    report.maneuvers = [first, second]
    got = report.maneuvers
    assert len(got) == 2
    assert got[0] is not first and got[1] is not second
    for mine, original in zip(got, [first, second]):
        assert mine.satellite_id == original.satellite_id
        assert mine.epoch.days_since_1950 == original.epoch.days_since_1950
        assert (mine.delta_v.x, mine.delta_v.y, mine.delta_v.z) == (
            original.delta_v.x, original.delta_v.y, original.delta_v.z)
    got.pop()
    assert len(report.maneuvers) == 2
    with pytest.raises(TypeError) as info:
        report.maneuvers = [first, "second"]
    assert str(info.value).startswith("argument 'maneuvers'")
    assert len(report.maneuvers) == 2


def test_close_approach_report_list_of_records():
    a = ephemeris(ISS, 1.0)
    ca = a.get_close_approach(ephemeris(SSO, 1.0), 1000.0)
    report = V.CloseApproachReport(epoch(START), epoch(START + 1.0), 1000.0)
    report.close_approaches = [ca, ca]
    got = report.close_approaches
    assert [c.distance for c in got] == [ca.distance, ca.distance]
    got.append(ca)
    assert len(report.close_approaches) == 2
