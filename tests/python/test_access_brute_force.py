"""Horizon accesses of 40 LEO objects of the shipped sample catalog from one site over a day
and 2.5 minutes (a whole number of no grid step, so the ephemerides end with a shorter step
at the requested end), through the constellation's and the satellite's access reports,
against brute force.

The oracle: python3-sgp4 (WGS-72) propagates the element sets read straight from the file;
the elevation at the site comes from our own computation here: TEME turned into the
Earth-fixed frame by the IAU-1982 GMST (erfa.gmst82, UT1 = UTC, no polar motion), the site
on the WGS-72 ellipsoid. Passes are found on a 20 s grid and their crossings refined by
bisection to a millisecond.

The reports work on ephemerides interpolated (cubic Hermite) on a grid of step h: half the
minimum duration for the constellation, the minimum duration for the satellite. Their
position error is at most eps = 1.5 a (n h)^4 / 384 (the Hermite remainder for near-circular
motion of mean motion n and semi-major axis a; 1.5 covers e < 0.02), and 1 km more covers
the site's modelling (UT1 - UTC and the equation of the equinoxes together move it less
than 0.6 km). Seen from the site that is an elevation error delta = eps / range, which
becomes a timing error delta / |elevation rate| at a crossing.

What is checked, for minimum durations of 2, 8 and 20 minutes (scan steps of 1, 4 and 10
minutes):
- every access begins and ends at a crossing of the minimum elevation (the brute-force
  elevation there within delta of it), or at the span's start or end with the satellite
  above the minimum there, and the satellite stays above it (within delta) in between;
- every true pass is reported when it lasts at least the minimum duration plus its timing
  errors, and is not reported when it falls short of it by more than them, its start and
  end within the timing errors; passes whose culmination lies within 2 delta of the
  minimum, or whose length is within the timing errors of the minimum duration, may go
  either way but must still match when reported;
- no access is reported that does not match a true pass.
"""

import math

import erfa
import numpy as np
import pytest
from pathlib import Path
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeSpan

SAMPLE = Path(__file__).resolve().parents[2] / "examples" / "data" / "catalog.tle"
JD_DS50 = 2433281.5
START, END = 27088.0, 27089.0 + 150.0 / 86400.0  # 2024-03-01 00:00 UTC, a day and 2.5 minutes
SITE = (40.0, -105.0, 1.6)  # geodetic latitude, longitude (deg), altitude (km)
A72, F72, MU72 = 6378.135, 1.0 / 298.26, 398600.8
GRID_S = 20.0
# (minimum duration in minutes, minimum elevation in deg): scan steps of 1, 4 and 10
# minutes; the last threshold is low enough for passes of 20 minutes to exist in LEO.
CASES = [(2.0, 10.0), (8.0, 5.0), (20.0, -10.0)]


def read_sample():
    lines = [line for line in SAMPLE.read_text().splitlines() if line.strip()]
    out, i = [], 0
    while i < len(lines):
        if not lines[i].startswith("1 "):
            i += 1  # a name line
        out.append((lines[i], lines[i + 1]))
        i += 2
    return out


def leo_sample(count=40):
    """`count` near-circular LEO sets spread evenly over the catalog's mean motions."""
    leo = [(l1, l2) for l1, l2 in read_sample()
           if 11.25 < float(l2[52:63]) < 16.0 and float("0." + l2[26:33]) < 0.02]
    leo.sort(key=lambda p: (float(p[1][52:63]), p[0][2:7]))
    return [leo[round(k * (len(leo) - 1) / (count - 1))] for k in range(count)]


def site_vectors():
    lat, lon, alt = math.radians(SITE[0]), math.radians(SITE[1]), SITE[2]
    e2 = F72 * (2.0 - F72)
    n = A72 / math.sqrt(1.0 - e2 * math.sin(lat) ** 2)
    p = np.array([(n + alt) * math.cos(lat) * math.cos(lon), (n + alt) * math.cos(lat) * math.sin(lon),
                  (n * (1.0 - e2) + alt) * math.sin(lat)])
    up = np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])
    return p, up


SITE_ECEF, SITE_UP = site_vectors()


class Oracle:
    """Brute-force elevation of one element set at the site, and its passes above min_el."""

    def __init__(self, l1, l2):
        self.sat = Satrec.twoline2rv(l1, l2, WGS72)
        self.norad = l1[2:7].strip()
        n = float(l2[52:63]) * 2.0 * math.pi / 86400.0  # rad/s
        self.n = n
        self.a = (MU72 / n ** 2) ** (1.0 / 3.0)
        self.grid = np.append(START + np.arange(0.0, (END - START) * 86400.0 - 1.0, GRID_S) / 86400.0, END)
        self.el_grid, self.range_grid = self.elevation(self.grid)

    def elevation(self, ds50):
        ds50 = np.atleast_1d(np.asarray(ds50, float))
        whole = np.floor(ds50)
        err, r, _ = self.sat.sgp4_array(JD_DS50 + whole, ds50 - whole)
        assert not np.any(err), self.norad
        g = erfa.gmst82(JD_DS50 + whole, ds50 - whole)
        c, s = np.cos(g), np.sin(g)
        rho = np.stack([c * r[:, 0] + s * r[:, 1] - SITE_ECEF[0], -s * r[:, 0] + c * r[:, 1] - SITE_ECEF[1],
                        r[:, 2] - SITE_ECEF[2]], axis=1)
        rng = np.linalg.norm(rho, axis=1)
        return np.degrees(np.arcsin(rho @ SITE_UP / rng)), rng

    def eps(self, step_s):
        """Position error bound (km) of an ephemeris interpolated on a grid of step_s."""
        return 1.5 * self.a * (self.n * step_s) ** 4 / 384.0 + 1.0

    def crossing(self, lo, hi, min_el):
        """The crossing of min_el in [lo, hi] (day counts), by bisection to 1 ms."""
        f_lo = self.elevation(lo)[0][0] - min_el
        while (hi - lo) * 86400.0 > 1e-3:
            mid = 0.5 * (lo + hi)
            f = self.elevation(mid)[0][0] - min_el
            if (f > 0) == (f_lo > 0):
                lo, f_lo = mid, f
            else:
                hi = mid
        return 0.5 * (lo + hi)

    def passes(self, min_el):
        """(start, end, peak elevation) of every interval above min_el, clipped to the span."""
        above = self.el_grid > min_el
        out, start = [], (START if above[0] else None)
        for k in np.flatnonzero(above[1:] != above[:-1]):
            t = self.crossing(self.grid[k], self.grid[k + 1], min_el)
            if above[k + 1]:
                start = t
            else:
                out.append((start, t))
                start = None
        if start is not None:
            out.append((start, END))
        return [(s, e, self.el_grid[(self.grid >= s - 1e-4) & (self.grid <= e + 1e-4)].max(initial=-90.0))
                for s, e in out]


@pytest.fixture(scope="module")
def oracles():
    return [Oracle(l1, l2) for l1, l2 in leo_sample()]


def constellation_accesses(oracles, min_el, min_duration):
    c = Constellation()
    for o, (l1, l2) in zip(oracles, leo_sample()):
        s = Satellite.from_tle(TLE.from_lines(l1, l2))
        s.id = o.norad
        c[s.id] = s
    report = c.get_horizon_access_report(Observatory(*SITE), Epoch.from_days_since_1950(START, TS.UTC),
                                         Epoch.from_days_since_1950(END, TS.UTC), min_el, min_duration)
    return report.accesses


def satellite_accesses(oracles, min_el, min_duration):
    out = []
    for o, (l1, l2) in zip(oracles, leo_sample()):
        s = Satellite.from_tle(TLE.from_lines(l1, l2))
        s.id = o.norad
        report = s.get_observatory_access_report([Observatory(*SITE)], Epoch.from_days_since_1950(START, TS.UTC),
                                                 Epoch.from_days_since_1950(END, TS.UTC), min_el, min_duration)
        out.extend(report.accesses)
    return out


@pytest.mark.parametrize("minutes,min_el", CASES)
@pytest.mark.parametrize("path,step_factor", [("constellation", 0.5), ("satellite", 1.0)])
def test_accesses_match_brute_force(oracles, path, step_factor, minutes, min_el):
    min_duration = minutes * 60.0
    span = TimeSpan.from_minutes(minutes)
    got = (constellation_accesses if path == "constellation" else satellite_accesses)(oracles, min_el, span)
    by_object = {}
    for a in got:
        by_object.setdefault(a.satellite_id, []).append((a.start, a.end))
    assert set(by_object) <= {o.norad for o in oracles}

    reported = matched = 0
    worst = 0.0
    for o in oracles:
        eps = o.eps(step_factor * min_duration)
        accesses = by_object.get(o.norad, [])
        reported += len(accesses)

        def delta(t):  # elevation error bound (deg) at day counts t
            return np.degrees(eps / o.elevation(t)[1])

        def timing(t):  # timing error bound (s) of a crossing at day count t
            rate = (o.elevation(t + 1.0 / 86400.0)[0] - o.elevation(t - 1.0 / 86400.0)[0]) / 2.0
            return float(delta(t)[0] / abs(rate[0])) + 1.0

        # Every access is bounded by crossings or by the span's edges with the satellite
        # above min_el, and stays above min_el in between.
        for start, end in accesses:
            s, e = start.epoch.days_since_1950, end.epoch.days_since_1950
            assert START <= s < e <= END, (o.norad, s, e)
            for t, state, edge in ((s, start, START), (e, end, END)):
                el = o.elevation(t)[0][0]
                if t == edge:
                    assert el >= min_el - delta(t)[0], (o.norad, t, el)
                else:
                    assert abs(el - min_el) <= delta(t)[0], (o.norad, t, el)
                    assert abs(state.elevation - min_el) < 1e-6
            inside = o.grid[(o.grid > s) & (o.grid < e)]
            if inside.size:
                el, rng = o.elevation(inside)
                assert np.all(el >= min_el - np.degrees(eps / rng)), (o.norad, s, e, el.min())

        # Passes and accesses pair off one to one.
        taken = set()
        for ps, pe, peak in o.passes(min_el):
            ts = 0.0 if ps == START else timing(ps)
            te = 0.0 if pe == END else timing(pe)
            length = (pe - ps) * 86400.0
            ambiguous = (peak < min_el + 2.0 * delta(0.5 * (ps + pe))[0]
                         or abs(length - min_duration) <= ts + te)
            hits = [k for k, (a, b) in enumerate(accesses)
                    if abs((a.epoch.days_since_1950 - ps) * 86400.0) <= ts
                    and abs((b.epoch.days_since_1950 - pe) * 86400.0) <= te]
            assert len(hits) <= 1, (o.norad, ps, pe)
            if not ambiguous:
                assert bool(hits) == (length >= min_duration), (o.norad, ps, pe, length, hits)
            for k in hits:
                taken.add(k)
                a, b = accesses[k]
                worst = max(worst, abs(a.epoch.days_since_1950 - ps) * 86400.0 * (ps != START),
                            abs(b.epoch.days_since_1950 - pe) * 86400.0 * (pe != END))
        assert taken == set(range(len(accesses))), (o.norad, accesses, o.passes(min_el))
        matched += len(taken)

    assert reported > 0 and matched == reported
    print(f"{path} {minutes:g} min at {min_el:g} deg: {reported} accesses, "
          f"largest crossing difference {worst:.2f} s")
