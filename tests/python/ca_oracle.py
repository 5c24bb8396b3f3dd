"""Brute force of the screening and access reports of a TLE catalog by direct SGP4
(python3-sgp4), and the comparison of the reports with it.

    PYTHONPATH=build/pkg /usr/bin/python3 tests/python/ca_oracle.py [--hours 24] [--workers 4]
        [--distance 10] [--proximity 500] [--no-access] [--caches none,wide,...]
        [--single-every 1] [--catalog FILE]

runs every report over the whole sample catalog (examples/data/catalog.tle) for one day from
2024-03-01 00:00 UTC against the brute force, once for each cache variant (below): close
approaches under 10 km (Constellation.get_ca_report_vs_many, get_ca_report_vs_one with every
object of a true approach as the target, Satellite.get_close_approach for every true or
reported pair), proximity within 500 km (get_proximity_report_vs_many, vs_one and
Satellite.get_proximity_report for the pairs of note 5, the last also at thresholds 2 m under
and over each pair's greatest separation) and horizon accesses
(Constellation.get_horizon_access_report, Satellite.get_observatory_access_report) from the
SITES for the ACCESS_CASES. It prints a summary per variant and exits with 1 when a report is
not exact; test_screening_oracle.py runs the same comparisons on parts of the catalog in CI.

Close approaches, and why the oracle cannot miss one:

1. Every object is propagated by python3-sgp4 on a grid of step h (60 s) over the window.
2. Bounds. Between two samples an object's acceleration is at most
   |a| <= 1.01 mu / r^2 (two-body gravity; J2, drag, the Moon and the Sun stay well inside
   the 1 %, from a 200 km perigee out to 150,000 km), taken at the object's smallest radius
   less what its speed can change it within a step, and its speed at most the largest
   sampled speed plus |a| h. Both hold for any eccentricity: near a low perigee the sampled
   speed (10.3 km/s for a GTO object) and the radius bound carry them.
3. Windows. Around each sample t_k the window |t - t_k| <= h/2 (clipped to the span). With
   the relative position and velocity dr, dv at t_k, the separation vector at t_k + tau
   differs from dr + dv tau by at most A tau^2 / 2, A = |a_i| + |a_j|, so the separation in
   the window is at least the least distance of the straight line dr + dv tau over the
   window less A (h/2)^2 / 2. Windows where that lower bound reaches below D are refined;
   no other window can hold an approach under D. A pair under D somewhere in the window is
   less than R = D + 2 v_max h/2 + A_max (h/2)^2 apart at t_k, so only the pairs that share
   a cube of side R at t_k, or lie in neighbouring cubes, are looked at (numpy, per sample).
4. Refinement. Golden-section search of the directly propagated separation over each
   such window (a nearly straight relative path over one minute: two objects d apart feel
   gravities that differ by about 3 mu d / r^3, 4e-5 km/s^2 at 10 km near a 200 km perigee,
   so the separation has one minimum there unless they pass slower than some 20 m/s) to
   0.05 s (windows whose least separation cannot be under D stop here); then the root of
   g = dr . d(dr)/dt (half the rate of the squared separation), bracketed around that point
   and polished by regula falsi (the Illinois variant) to 1e-7 s. d(dr)/dt is the central difference of the propagated
   positions over +-0.05 s (good to about 1e-8 km/s), not SGP4's own velocity: that is not
   the rate of SGP4's positions (it differs by 2-60 mm/s in LEO and GEO and by up to
   0.6 m/s near a GTO perigee), and its g = 0 would lie d |dv error| / |dv|^2 off the
   minimum, seconds for a slow pass. An approach is such a stationary minimum inside the
   span; separations at the span's ends while the objects close in or draw apart are not
   approaches (they are counted apart). Each pair's true minimum is its least approach.

Proximity, and why no pair within the threshold can be missed:

5. Pairs. A pair within D over the whole window is within D at every sample. The pairs
   checked are those at most D + 1 m apart at every sample (found among the pairs that share
   or neighbour a cube of side D + 1 m at the first sample, as in 3); every other pair is
   more than D + 1 m apart at some instant, so its greatest separation is above D + 1 m and
   no report may hold it.
6. Extremes. Over an interval [t_k, t_k+1] of length d <= h the separation vector s
   differs from its chord (the straight line from the sampled s_k to s_k+1) by at most
   A d^2 / 8 (the remainder of linear interpolation, |s''| <= A of 3). So the separation
   there is at most max(|s_k|, |s_k+1|) + A d^2 / 8, and at least the least distance of the
   chord from the origin less A d^2 / 8. The intervals whose upper bound exceeds the
   largest sampled separation are searched (golden section, to 1 ms) for their largest
   separation, those whose lower bound is under the least sampled one for their least; no
   other interval can hold an extreme. Two objects within D of each other all day share an
   orbit (geostationary neighbours, LEO objects of one plane): their separation turns once
   or twice per revolution, never twice within a minute, so the search finds the extreme of
   an interval, or an end of it (a sample). Each extreme is then within micrometres of the
   true one (the separation is flat at a turn).

Horizon accesses, and why no pass can be missed:

7. Elevation. The site stands on the WGS-72 ellipsoid (geodetic latitude, longitude,
   height), its zenith the ellipsoid normal; TEME positions are turned into the Earth-fixed
   frame by the IAU 1982 GMST (erfa.gmst82 with UT1 = UTC, no polar motion, as the package
   does without loaded time constants); el = asin(rho . up / |rho|), rho from the site to
   the object. An object is above min_el m where el > m (strictly, as in the reports), that
   is where e(rho) = rho . up - sin(m) |rho| > 0.
8. Bounds. In the Earth-fixed frame the site stands still and |rho''| is at most
   B = |a| + 2 w (v + w r_max) + w^2 r_max (the Coriolis and centrifugal terms; w =
   7.2922e-5 rad/s, above the GMST rate, a and v as in 2, r_max the largest sampled radius
   plus v h), so rho is within B d^2 / 8 of its chord over an interval of length d, and e
   within (1 + |sin m|) B d^2 / 8 of e along the chord, since e moves by at most
   (1 + |sin m|) |delta rho| when rho does. Along the chord e is concave for m >= 0 (a
   linear function less a multiple of a convex one) and convex for m < 0: over the interval
   e is at most its greatest value along the chord (found by golden section, numpy only)
   plus that margin, and at least the smaller of its sampled values less the margin (m >= 0;
   the other way round for m < 0). An interval whose two samples lie on one side of min_el
   and whose bound does not reach across it (with the band of note 10 added) holds no
   crossing and no graze.
9. Refinement. In each other interval whose samples lie on one side the turn of the
   elevation is found by golden section on the propagated elevation (to 10 ms): a pass that
   rises and sets between the samples, or a dip below min_el between two samples above it,
   shows there, and splits the interval into two crossings. The elevation turns at its
   culminations and its lowest points, minutes apart for every orbit (a LEO pass overhead
   lasts some 8 minutes; the deep-space objects move slower across the sky): an interval
   holds at most one turn, so one whose samples lie on either side of min_el holds exactly
   one crossing. Every crossing is located by regula falsi (Illinois) on the propagated
   elevation to a bracket of 1 us. The passes are the intervals above min_el between the
   crossings and the window's ends.
10. Margin. A pass whose highest elevation lies within GRAZE (1e-5 deg: 17 cm across at
   1,000 km, 7 m at 40,000 km) of min_el, a dip whose lowest does, and a window end where
   the elevation does, may go either way: a reported access that overlaps one, or a pass
   that does, is not held against the report. The margin covers the difference of the two
   elevations (their crossings agree to a microsecond, some 1e-8 deg) and the package's
   turns, located on SGP4's own velocity: the elevation there falls short of the turn's by
   about (velocity error)^2 / (2 |el''| range^2). Over the sample catalog's day no pass,
   dip or window end comes that close (a turn at an interval's end is a sample, not a
   graze).

The comparison is exact:
- close approaches (a report holds at most one per pair, its smallest): missed, a pair
  whose true minimum is under D that the report does not hold; invented, a reported pair
  whose true minimum is not under D; off, a reported approach more than 1 m from the pair's
  true minimum, or more than 1 ms from its epoch while the objects pass faster than 10 m/s.
  A pair whose true minimum lies within 1 m of D may be reported or not; when it is, it
  must match.
- proximity: an event exactly for the pairs whose greatest separation is at most D, its
  least and greatest separation each within 1 m of the true ones and its span the window
  (to 1 ms); pairs whose greatest separation lies within 1 m of D may go either way.
- accesses: every pass at least min_duration long is reported and no other, each access
  starting and ending within 1 ms of the pass's crossings (or at the window's ends); passes
  within 2 ms of min_duration may go either way, and the grazes of note 10.

Caches (CACHES, VARIANTS): before each report the members, and the target or the single
satellites, cache ephemerides (Constellation.cache_ephemeris, Satellite.get_ephemeris):
none; one wider than the window by a day on both sides (10 minutes); 30- and 60-minute
steps over the window; the largest step the grid allows (10 days, capped at a quarter of
the span: 5 states); and a window that is no whole number of 10-minute steps and starts off
their phase (07:41:00 to 04:13:20 the next day, for the default day) without a cache, with
a wide 10-minute cache on the 00:00 phase, and with the largest step. Every variant must
give the exact answers, and so must the members added in reverse order.
"""

import argparse
import math
import sys
import time
from collections import namedtuple
from multiprocessing import Pool
from pathlib import Path

import erfa
import numpy as np
from sgp4.api import Satrec

SAMPLE = Path(__file__).resolve().parents[2] / "examples" / "data" / "catalog.tle"
DS50_JD = 2433281.5  # Julian date of day count 0
MU = 398600.8  # km^3/s^2 (WGS-72)
START_JD = 2460370.5  # 2024-03-01 00:00 UTC
SAMPLE_STEP = 60.0  # s
GOLDEN = (math.sqrt(5.0) - 1.0) / 2.0
GOLDEN_TOLERANCE = 0.05  # s, the golden-section search's last interval
RATE_STEP = 0.05  # s, half the interval of the central difference of positions
ROOT_TOLERANCE = 1e-7  # s, the regula falsi's last bracket
DISTANCE_TOLERANCE = 1e-3  # km, a reported distance against the true minimum
EPOCH_TOLERANCE = 1e-3  # s, a reported epoch against the true minimum's ...
SLOW = 0.01  # km/s ... where the objects pass faster than this
EXTREME_TOLERANCE = 1e-3  # s, the last interval of the search for a separation's extremes
A72, F72 = 6378.135, 1.0 / 298.26  # km, WGS-72 equatorial radius and flattening
EARTH_RATE = 7.2922e-5  # rad/s, above the rate of the IAU 1982 GMST (7.29211585e-5)
TURN_TOLERANCE = 0.01  # s, the last interval of the search for an elevation's turn
CROSSING_BRACKET = 1e-6  # s, the regula falsi's last bracket around a crossing
GRAZE = 1e-5  # deg: passes, dips and window ends this close to min_el go either way

# Ground sites: name, geodetic latitude and longitude (deg), height (km, WGS-72).
SITES = [
    ("Boulder", 40.0, -105.0, 1.6),
    ("Svalbard", 78.23, 15.41, 0.45),
    ("Kourou", 5.24, -52.77, 0.01),
    ("Perth", -31.95, 115.86, 0.02),
    ("Moscow", 55.75, 37.62, 0.15),
]
# Access reports checked: minimum elevation (deg), minimum duration (s).
ACCESS_CASES = [(0.0, 1.0), (10.0, 120.0), (10.0, 1200.0), (30.0, 1.0), (-5.0, 1200.0)]

# A stationary minimum of a pair's separation: km, seconds after day0, relative speed km/s.
Approach = namedtuple("Approach", "distance seconds speed")
# The least and the greatest separation of a pair over the window, km.
Extremes = namedtuple("Extremes", "minimum maximum")
# One object's passes above one minimum elevation from one site, [(start, end)], and where
# its elevation grazes that minimum (note 10), [(from, to)]: seconds after day0.
Passes = namedtuple("Passes", "above zones")


def read_catalog(path=SAMPLE):
    """[(norad, line1, line2)] of a three-line TLE file."""
    lines = [line for line in Path(path).read_text().split("\n") if line.strip()]
    out = []
    for k in range(len(lines)):
        if lines[k].startswith("1 ") and k + 1 < len(lines) and lines[k + 1].startswith("2 "):
            out.append((int(lines[k][2:7]), lines[k], lines[k + 1]))
    return out


def _sample(args):
    """Positions and velocities (km, km/s) of element sets at seconds `offsets` after
    START_JD + day; ok is False where SGP4 reports an error."""
    rows, day, offsets = args
    n, m = len(rows), len(offsets)
    pos = np.empty((n, m, 3))
    vel = np.empty((n, m, 3))
    ok = np.ones((n, m), dtype=bool)
    jd = np.full(m, START_JD)
    fr = day + offsets / 86400.0
    for i, (_, l1, l2) in enumerate(rows):
        sat = Satrec.twoline2rv(l1, l2)
        e, r, v = sat.sgp4_array(jd, fr)
        pos[i], vel[i] = r, v
        ok[i] = e == 0
    return pos, vel, ok


def golden_extreme(f, lo, hi, tolerance, sign):
    """Golden-section search in every bracket [lo[k], hi[k]] at once for the largest
    (sign[k] = 1) or least (sign[k] = -1) value of f, down to brackets narrower than
    `tolerance`: (values, points). f maps an array of points, one per bracket in bracket
    order, to their values. A bracket where f turns at most once gives its extreme, or one
    of its ends where the extreme lies there."""
    lo, hi = np.array(lo, float), np.array(hi, float)
    sign = np.broadcast_to(np.asarray(sign, float), lo.shape)
    if lo.size == 0:
        return np.empty(0), np.empty(0)
    c, d = hi - GOLDEN * (hi - lo), lo + GOLDEN * (hi - lo)
    fc, fd = sign * f(c), sign * f(d)
    while (hi - lo).max() > tolerance:
        left = fc >= fd  # the extreme lies in [lo, d]
        lo, hi = np.where(left, lo, c), np.where(left, d, hi)
        kept, f_kept = np.where(left, c, d), np.where(left, fc, fd)
        x = np.where(left, hi - GOLDEN * (hi - lo), lo + GOLDEN * (hi - lo))
        fx = sign * f(x)
        c, fc = np.where(left, x, kept), np.where(left, fx, f_kept)
        d, fd = np.where(left, kept, x), np.where(left, f_kept, fx)
    best = fc >= fd
    return sign * np.where(best, fc, fd), np.where(best, c, d)


def least_distance(a, step):
    """The least distance from the origin of every segment a[k] + u step[k], 0 <= u <= 1."""
    u = -np.einsum("ki,ki->k", a, step) / np.maximum(np.einsum("ki,ki->k", step, step), 1e-300)
    return np.linalg.norm(a + step * np.clip(u, 0.0, 1.0)[:, None], axis=1)


def regula_falsi(f, lo, hi, f_lo, f_hi, width):
    """Roots of f in every bracket [lo[k], hi[k]] at once, f_lo and f_hi of opposite signs
    there (> 0 against <= 0), by regula falsi with the Illinois modification (Dowell &
    Jarratt, BIT 11 (1971) 168-174), to brackets narrower than `width`. f(points, k) maps
    points to their values, k the indices of their brackets."""
    lo, hi, f_lo, f_hi = (np.array(a, float) for a in (lo, hi, f_lo, f_hi))
    side = np.zeros(lo.shape, dtype=int)
    for _ in range(200):
        k = np.flatnonzero(hi - lo > width)
        if k.size == 0:
            break
        t = hi[k] - f_hi[k] * (hi[k] - lo[k]) / (f_hi[k] - f_lo[k])
        outside = ~((t > lo[k]) & (t < hi[k]))
        t[outside] = 0.5 * (lo[k] + hi[k])[outside]
        ft = f(t, k)
        low = (ft > 0.0) == (f_lo[k] > 0.0)  # t replaces the lower end
        a, b = k[low], k[~low]
        f_hi[a] = np.where(side[a] == -1, 0.5 * f_hi[a], f_hi[a])
        lo[a], f_lo[a], side[a] = t[low], ft[low], -1
        f_lo[b] = np.where(side[b] == 1, 0.5 * f_lo[b], f_lo[b])
        hi[b], f_hi[b], side[b] = t[~low], ft[~low], 1
    if (hi - lo > width).any():
        raise AssertionError("regula falsi did not converge")
    return 0.5 * (lo + hi)


class Oracle:
    """Direct SGP4 of a catalog over [START_JD + day0, START_JD + day1]."""

    def __init__(self, catalog, day0, day1, workers=1):
        self.catalog = catalog
        self.day0, self.day1 = day0, day1
        span = (day1 - day0) * 86400.0
        m = int(math.ceil(span / SAMPLE_STEP - 1e-9)) + 1
        self.offsets = np.minimum(np.arange(m) * SAMPLE_STEP, span)  # s after day0
        self.sats = [Satrec.twoline2rv(l1, l2) for _, l1, l2 in catalog]
        chunks = np.array_split(np.arange(len(catalog)), max(1, workers * 4))
        jobs = [([catalog[i] for i in c], day0, self.offsets) for c in chunks if len(c)]
        if workers > 1:
            with Pool(workers) as pool:
                parts = pool.map(_sample, jobs)
        else:
            parts = [_sample(j) for j in jobs]
        self.pos = np.concatenate([p[0] for p in parts])
        self.vel = np.concatenate([p[1] for p in parts])
        # Objects with an SGP4 error anywhere in the span take no part (the package builds
        # no ephemeris for them either).
        self.usable = np.concatenate([p[2] for p in parts]).all(axis=1)
        self._bounds()

    def _bounds(self):
        """Per object: the largest acceleration |a| and speed anywhere in the span."""
        h = SAMPLE_STEP
        r = np.linalg.norm(self.pos, axis=2)
        speed = np.linalg.norm(self.vel, axis=2)
        r_low = r.min(axis=1) - speed.max(axis=1) * h  # no radius within a step of a sample is lower
        self.accel = 1.01 * MU / r_low**2
        self.speed = speed.max(axis=1) + self.accel * h
        # Objects with an SGP4 error take no part; their NaN samples must bound nothing.
        self.accel = np.where(self.usable, self.accel, 0.0)
        self.speed = np.where(self.usable, self.speed, 0.0)

    def close_pairs(self, k, reach):
        """Index pairs (i < j) of usable objects less than `reach` km apart at sample k:
        objects are binned in cubes of side `reach`, so such a pair shares a cube or lies
        in neighbouring ones."""
        idx = np.flatnonzero(self.usable)
        cell = np.floor(self.pos[idx, k] / reach).astype(np.int64) + 512
        key = (cell[:, 0] << 20) | (cell[:, 1] << 10) | cell[:, 2]
        order = np.argsort(key, kind="stable")
        key, idx = key[order], idx[order]
        out = []
        # Half of the 26 neighbouring cubes (the other half sees each pair from its other
        # end), and the cube itself.
        offsets = [(dx, dy, dz) for dx in (-1, 0, 1) for dy in (-1, 0, 1) for dz in (-1, 0, 1)
                   if (dx, dy, dz) > (0, 0, 0)]
        for dx, dy, dz in [(0, 0, 0)] + offsets:
            target = key + (dx << 20) + (dy << 10) + dz
            lo = np.searchsorted(key, target, side="left")
            hi = np.searchsorted(key, target, side="right")
            if dx == dy == dz == 0:
                lo = np.arange(len(key)) + 1  # later members of the same cube
            count = np.maximum(hi - lo, 0)
            total = int(count.sum())
            if total == 0:
                continue
            a = np.repeat(np.arange(len(key)), count)
            b = np.arange(total) - np.repeat(np.cumsum(count) - count, count) + np.repeat(lo, count)
            i, j = idx[a], idx[b]
            out.append(np.stack([np.minimum(i, j), np.maximum(i, j)], axis=1))
        return np.concatenate(out) if out else np.empty((0, 2), dtype=np.int64)

    def distance_at(self, i, j, seconds):
        """Direct separation (km) of objects i and j at `seconds` after day0."""
        fr = self.day0 + seconds / 86400.0
        e1, r1, _ = self.sats[i].sgp4(START_JD, fr)
        e2, r2, _ = self.sats[j].sgp4(START_JD, fr)
        if e1 or e2:
            return math.inf
        return math.dist(r1, r2)

    def rate(self, i, j, seconds):
        """(g, |d(dr)/dt|, |dr|) of objects i and j at `seconds` after day0: dr their
        separation vector (km), d(dr)/dt its rate from the positions RATE_STEP before and
        after (km/s), g = dr . d(dr)/dt (km^2/s); None where SGP4 reports an error."""
        fr = self.day0 + (seconds + np.array([-RATE_STEP, 0.0, RATE_STEP])) / 86400.0
        jd = np.full(3, START_JD)
        e1, r1, _ = self.sats[i].sgp4_array(jd, fr)
        e2, r2, _ = self.sats[j].sgp4_array(jd, fr)
        if e1.any() or e2.any():
            return None
        dr = r1 - r2
        rate = (dr[2] - dr[0]) / (2.0 * RATE_STEP)
        return float(dr[1] @ rate), float(np.linalg.norm(rate)), float(np.linalg.norm(dr[1]))

    def refine(self, i, j, a, b, under=math.inf):
        """The stationary minimum of the direct separation of objects i and j at or near the
        least separation over [a, b] (s after day0), as an Approach; None when the
        separation there only falls or rises (its minimum lies outside [a, b] or at an end
        of the span), or when it cannot come under `under` km."""
        f = lambda t: self.distance_at(i, j, t)
        lo, hi = a, b
        c, d = hi - GOLDEN * (hi - lo), lo + GOLDEN * (hi - lo)
        fc, fd = f(c), f(d)
        while hi - lo > GOLDEN_TOLERANCE:
            if fc < fd:
                hi, d, fd = d, c, fc
                c = hi - GOLDEN * (hi - lo)
                fc = f(c)
            else:
                lo, c, fc = c, d, fd
                d = lo + GOLDEN * (hi - lo)
                fd = f(d)
        least, t = min((fc, c), (fd, d))
        # The minimum lies in [lo, hi]; the separation changes no faster than the speeds.
        if least - (self.speed[i] + self.speed[j]) * (hi - lo) >= under:
            return None
        # g < 0 while the objects close in, > 0 while they draw apart: bracket its root,
        # widening the bracket where the search ended on an end of [a, b].
        span = self.offsets[-1]
        for width in (GOLDEN_TOLERANCE, 0.1, 1.0, 10.0):
            lo, hi = max(t - width, 0.0), min(t + width, span)
            g_lo, g_hi = self.rate(i, j, lo), self.rate(i, j, hi)
            if g_lo is None or g_hi is None:
                return None
            g_lo, g_hi = g_lo[0], g_hi[0]
            if g_lo <= 0.0 <= g_hi:
                break
        else:
            return None
        side = 0
        for _ in range(200):
            if hi - lo <= ROOT_TOLERANCE or g_lo == g_hi:
                break
            t = hi - g_hi * (hi - lo) / (g_hi - g_lo)
            if not lo < t < hi:
                t = 0.5 * (lo + hi)
            g = self.rate(i, j, t)[0]
            if g < 0.0:
                lo, g_lo = t, g
                if side < 0:
                    g_hi *= 0.5
                side = -1
            elif g > 0.0:
                hi, g_hi = t, g
                if side > 0:
                    g_lo *= 0.5
                side = 1
            else:
                lo = hi = t
        t = lo if g_lo == g_hi else lo - g_lo * (hi - lo) / (g_hi - g_lo)
        _, speed, distance = self.rate(i, j, t)
        return Approach(distance, t, speed)

    def approaches(self, distance):
        """{(i, j): Approach} of the least approach of every pair that comes under
        `distance` (km), and the number of windows refined. Pairs under `distance` only at
        an end of the span are left in self.at_ends {(i, j): km}."""
        h = SAMPLE_STEP
        span = self.offsets[-1]
        found = {}
        self.at_ends = {}
        refined = 0
        reach_max = h / 2.0
        # A pair under `distance` somewhere in window k is within this much at t_k.
        gather = distance + 2.0 * self.speed.max() * reach_max + self.accel.max() * reach_max**2
        for k, t in enumerate(self.offsets):
            pairs = self.close_pairs(k, gather)
            if len(pairs) == 0:
                continue
            lo, hi = max(t - h / 2.0, 0.0), min(t + h / 2.0, span)
            dr = self.pos[pairs[:, 0], k] - self.pos[pairs[:, 1], k]
            dv = self.vel[pairs[:, 0], k] - self.vel[pairs[:, 1], k]
            dv2 = np.einsum("pi,pi->p", dv, dv)
            tau = -np.einsum("pi,pi->p", dr, dv) / np.where(dv2 > 0.0, dv2, 1.0)
            tau = np.clip(tau, lo - t, hi - t)
            line = np.linalg.norm(dr + dv * tau[:, None], axis=1)
            reach = max(t - lo, hi - t)
            slack = 0.5 * (self.accel[pairs[:, 0]] + self.accel[pairs[:, 1]]) * reach**2
            for i, j in pairs[line - slack < distance]:
                refined += 1
                key = (int(i), int(j))
                for end in (lo, hi):
                    if end in (0.0, span):
                        d_end = self.distance_at(*key, end)
                        if d_end < min(distance, self.at_ends.get(key, math.inf)):
                            self.at_ends[key] = d_end
                best = self.refine(*key, lo, hi, distance)
                if best is not None and best.distance < distance and (key not in found
                                                                      or best.distance < found[key].distance):
                    found[key] = best
        return found, refined

    def truth(self, distance):
        """{(i, j): Approach} of approaches(distance + 1 m), kept for later calls."""
        memo = self.__dict__.setdefault("_truth", {})
        if distance not in memo:
            memo[distance] = self.approaches(distance + DISTANCE_TOLERANCE)[0]
        return memo[distance]

    def separations(self, i, j, seconds):
        """Direct separations (km) of objects i and j at the array `seconds` after day0 (NaN
        where SGP4 reports an error)."""
        fr = self.day0 + np.asarray(seconds, float) / 86400.0
        jd = np.full(fr.shape, START_JD)
        e1, r1, _ = self.sats[i].sgp4_array(jd, fr)
        e2, r2, _ = self.sats[j].sgp4_array(jd, fr)
        return np.where((e1 == 0) & (e2 == 0), np.linalg.norm(r1 - r2, axis=1), np.nan)

    def extremes(self, i, j):
        """Extremes of the direct separation of objects i and j over the span (note 6)."""
        t = self.offsets
        s = self.pos[i] - self.pos[j]
        d = np.linalg.norm(s, axis=1)
        slack = 0.125 * (self.accel[i] + self.accel[j]) * np.diff(t) ** 2
        chord = s[1:] - s[:-1]
        nearest = least_distance(s[:-1], chord)
        f = lambda x: self.separations(i, j, x)
        largest, least = d.max(), d.min()
        k = np.flatnonzero(np.maximum(d[:-1], d[1:]) + slack > largest)
        largest = max(largest, golden_extreme(f, t[k], t[k + 1], EXTREME_TOLERANCE, 1.0)[0].max(initial=0.0))
        k = np.flatnonzero(nearest - slack < least)
        least = min(least, golden_extreme(f, t[k], t[k + 1], EXTREME_TOLERANCE, -1.0)[0].min(initial=math.inf))
        return Extremes(least, largest)

    def proximity(self, distance):
        """{(i, j): Extremes} of every pair of usable objects at most distance + 1 m apart
        at every sample (note 5), kept for later calls."""
        memo = self.__dict__.setdefault("_proximity", {})
        if distance not in memo:
            reach = distance + DISTANCE_TOLERANCE
            pairs = self.close_pairs(0, reach)
            near = {}
            for part in np.array_split(pairs, max(1, len(pairs) // 1000)):
                if len(part):
                    d = np.linalg.norm(self.pos[part[:, 0]] - self.pos[part[:, 1]], axis=2)
                    for i, j in part[(d <= reach).all(axis=1)]:
                        near[(int(i), int(j))] = self.extremes(int(i), int(j))
            memo[distance] = near
        return memo[distance]

    def passes(self, sites, min_els, workers=1):
        """{(i, s, m): Passes} of every usable object i from sites[s] (name, latitude,
        longitude, height) above every m of min_els (notes 7-10), kept for later calls."""
        memo = self.__dict__.setdefault("_passes", {})
        key = (tuple(sites), tuple(min_els))
        if key not in memo:
            geometry = [site_vectors(*site[1:]) for site in sites]
            idx = np.flatnonzero(self.usable)
            chunks = [c for c in np.array_split(idx, max(1, workers * 8)) if len(c)]
            jobs = [([self.catalog[i] for i in c], self.pos[c], self.speed[c], self.accel[c], self.day0,
                     self.offsets, geometry, tuple(min_els)) for c in chunks]
            if workers > 1:
                with Pool(workers) as pool:
                    parts = pool.map(_passes, jobs)
            else:
                parts = [_passes(j) for j in jobs]
            found = {}
            for c, part in zip(chunks, parts):
                for i, per_object in zip(c, part):
                    for (s, m), p in per_object.items():
                        found[(int(i), s, m)] = p
            memo[key] = found
        return memo[key]


def site_vectors(latitude, longitude, height):
    """Earth-fixed position (km) and zenith (the ellipsoid normal) of a WGS-72 geodetic site
    (deg, deg, km)."""
    lat, lon = math.radians(latitude), math.radians(longitude)
    e2 = F72 * (2.0 - F72)
    n = A72 / math.sqrt(1.0 - e2 * math.sin(lat) ** 2)
    up = np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])
    p = np.array([(n + height) * up[0], (n + height) * up[1], (n * (1.0 - e2) + height) * up[2]])
    return p, up


def earth_fixed(r, fr):
    """TEME positions r (km, one row per epoch START_JD + fr) in the Earth-fixed frame: turned
    by the IAU 1982 GMST, UT1 = UTC, no polar motion."""
    g = erfa.gmst82(START_JD, fr)
    c, s = np.cos(g), np.sin(g)
    return np.stack([c * r[:, 0] + s * r[:, 1], -s * r[:, 0] + c * r[:, 1], r[:, 2]], axis=1)


class Sky:
    """The elevation of one element set from ground sites ([(position, zenith)] of
    site_vectors), by direct SGP4, at seconds after START_JD + day0."""

    def __init__(self, line1, line2, day0, sites):
        self.sat = Satrec.twoline2rv(line1, line2)
        self.day0 = day0
        self.p = np.array([p for p, _ in sites]).reshape(-1, 3)
        self.up = np.array([u for _, u in sites]).reshape(-1, 3)

    def elevation(self, seconds, site):
        """Elevations (deg) at the array `seconds` from the sites of the array `site` (NaN
        where SGP4 reports an error)."""
        seconds = np.atleast_1d(np.asarray(seconds, float))
        site = np.broadcast_to(site, seconds.shape)
        fr = self.day0 + seconds / 86400.0
        e, r, _ = self.sat.sgp4_array(np.full(fr.shape, START_JD), fr)
        rho = earth_fixed(r, fr) - self.p[site]
        el = np.degrees(np.arcsin(np.einsum("ki,ki->k", rho, self.up[site]) / np.linalg.norm(rho, axis=1)))
        return np.where(e == 0, el, np.nan)


def _object_passes(sky, pos, speed, accel, offsets, min_els):
    """{(s, m): Passes} of one object from every site of `sky` above every m of min_els,
    from its TEME positions `pos` at `offsets` and its speed and acceleration bounds."""
    t = offsets
    fr = sky.day0 + t / 86400.0
    fixed = earth_fixed(pos, fr)
    r_max = np.linalg.norm(pos, axis=1).max() + speed * SAMPLE_STEP
    bound = accel + 2.0 * EARTH_RATE * (speed + EARTH_RATE * r_max) + EARTH_RATE**2 * r_max
    chord_error = 0.125 * bound * np.diff(t) ** 2  # km, per interval (note 8)
    brackets = []  # crossings: (site, m, lo, hi, el - m at lo, at hi)
    # Intervals to search for a turn: (site, m, lo, hi, +1 for the greatest elevation or -1
    # for the least, el - m at lo and at hi).
    turns = []
    sampled = {}
    for s in range(len(sky.p)):
        rho = fixed - sky.p[s]
        rng = np.linalg.norm(rho, axis=1)
        up = rho @ sky.up[s]
        el = np.degrees(np.arcsin(up / rng))
        step = rho[1:] - rho[:-1]
        nearest = least_distance(rho[:-1], step)
        for m in min_els:
            sm = math.sin(math.radians(m))
            margin = (1.0 + abs(sm)) * chord_error
            band = (np.maximum(rng[:-1], rng[1:]) + chord_error) * math.radians(GRAZE)
            e = up - sm * rng
            above = el > m
            sampled[(s, m)] = el
            k = np.flatnonzero(above[:-1] != above[1:])
            brackets += [(s, m, t[a], t[a + 1], el[a] - m, el[a + 1] - m) for a in k]
            # e along the chord: its greatest value (m >= 0, concave) or least (m < 0, convex)
            # where the samples are below (above) min_el and the cruder bound does not
            # already exclude a crossing.
            below, over = ~above[:-1] & ~above[1:], above[:-1] & above[1:]
            if sm >= 0.0:
                crude = np.maximum(up[:-1], up[1:]) - sm * nearest + margin
                k = np.flatnonzero(below & (crude > -band))
                lower = np.minimum(e[:-1], e[1:]) - margin
                low = np.flatnonzero(over & (lower < band))
            else:
                crude = np.minimum(up[:-1], up[1:]) - sm * nearest - margin
                k = np.flatnonzero(over & (crude < band))
                upper = np.maximum(e[:-1], e[1:]) + margin
                low = np.flatnonzero(below & (upper > -band))
            if k.size:
                def on_chord(u, k=k):
                    q = rho[k] + step[k] * u[:, None]
                    return q @ sky.up[s] - sm * np.linalg.norm(q, axis=1)

                sign = 1.0 if sm >= 0.0 else -1.0
                value, _ = golden_extreme(on_chord, np.zeros(k.size), np.ones(k.size), 1e-9, sign)
                # The search stops within 1e-9 of the extreme, where e changes by at most
                # (1 + |sin m|) |step| 1e-9.
                value = value + sign * ((1.0 + abs(sm)) * np.linalg.norm(step[k], axis=1) * 1e-9 + margin[k])
                k = k[value > -band[k]] if sm >= 0.0 else k[value < band[k]]
            for a in k:
                turns.append((s, m, t[a], t[a + 1], 1.0 if sm >= 0.0 else -1.0, el[a] - m, el[a + 1] - m))
            for a in low:
                turns.append((s, m, t[a], t[a + 1], -1.0 if sm >= 0.0 else 1.0, el[a] - m, el[a + 1] - m))
    zones = {key: [] for key in sampled}
    if turns:
        site, mins, lo, hi, sign, f_lo, f_hi = (np.array(c) for c in zip(*turns))
        site = site.astype(int)
        value, at = golden_extreme(lambda x: sky.elevation(x, site), lo, hi, TURN_TOLERANCE, sign)
        for k in range(len(turns)):
            key, m = (int(site[k]), mins[k]), mins[k]
            if (value[k] > m) == (sign[k] > 0.0):  # a pass between two samples below, or a dip
                brackets.append((site[k], m, lo[k], at[k], f_lo[k], value[k] - m))
                brackets.append((site[k], m, at[k], hi[k], value[k] - m, f_hi[k]))
            elif abs(value[k] - m) <= GRAZE and lo[k] + TURN_TOLERANCE < at[k] < hi[k] - TURN_TOLERANCE:
                zones[key].append((at[k], at[k]))  # a turn that touches min_el (an end is a sample)
    crossings = {key: [] for key in sampled}
    if brackets:
        site, mins, lo, hi, f_lo, f_hi = (np.array(c) for c in zip(*brackets))
        site = site.astype(int)
        roots = regula_falsi(lambda x, k: sky.elevation(x, site[k]) - mins[k], lo, hi, f_lo, f_hi,
                             CROSSING_BRACKET)
        for k in range(len(brackets)):
            crossings[(int(site[k]), mins[k])].append(roots[k])
    return {key: _segments(sky, key, t, sampled[key], sorted(crossings[key]), zones[key]) for key in sampled}


def _segments(sky, key, t, el, crossings, zones):
    """Passes of one object from one site above one minimum elevation: the intervals between
    the crossings and the window's ends where the elevation is above, and the zones where
    it grazes the minimum (note 10)."""
    s, m = key
    span = t[-1]
    ends = [0.0] + crossings + [span]
    above = bool(el[0] > m)
    out = []
    for a, b in zip(ends[:-1], ends[1:]):
        # The segment's extreme from the samples inside and its ends (min_el at a crossing).
        inside = slice(np.searchsorted(t, a, side="right"), np.searchsorted(t, b, side="left"))
        values = [el[0] if a == 0.0 else m, el[-1] if b == span else m]
        sign = 1.0 if above else -1.0
        inner = el[inside]
        if ((inner > m) != above).any():
            raise AssertionError(f"crossings out of step with the samples: site {s}, {m} deg, {a:.3f}-{b:.3f} s")
        extreme = max(sign * np.append(inner, values)) * sign
        if sign * (extreme - m) <= GRAZE:
            if inner.size:
                best = t[inside][np.argmax(sign * inner)]
                lo, hi = max(a, best - SAMPLE_STEP), min(b, best + SAMPLE_STEP)
            else:
                lo, hi = a, b
            found, _ = golden_extreme(lambda x: sky.elevation(x, s), [lo], [hi], TURN_TOLERANCE, sign)
            extreme = sign * max(sign * found[0], sign * extreme)
            if sign * (extreme - m) <= GRAZE:
                zones.append((a, b))
        if above:
            out.append((a, b))
        above = not above
    for edge, value in ((0.0, el[0]), (span, el[-1])):
        if abs(value - m) <= GRAZE:
            zones.append((edge, edge))
    return Passes(out, zones)


def _passes(args):
    """[{(s, m): Passes}] of element sets (Oracle.passes)."""
    rows, pos, speed, accel, day0, offsets, sites, min_els = args
    out = []
    for k, (_, l1, l2) in enumerate(rows):
        sky = Sky(l1, l2, day0, sites)
        out.append(_object_passes(sky, pos[k], speed[k], accel[k], offsets, min_els))
    return out


# ---- the package's reports --------------------------------------------------------------

# Caches laid before a report over [day0, day1] (days after START_JD): a function of the
# window giving (first day, last day, step in minutes), or None for no cache.
CACHES = {
    "none": None,
    "wide": lambda a, b: (a - 1.0, b + 1.0, 10.0),
    "30 min": lambda a, b: (a, b, 30.0),
    "60 min": lambda a, b: (a, b, 60.0),
    "largest": lambda a, b: (a, b, 14400.0),  # 10 days: a quarter of the span, 5 states
    "wide, 00:00 phase": lambda a, b: (math.floor(a) - 1.0, math.ceil(b) + 1.0, 10.0),
}
# A run of every report: its name, its window ("asked": the window asked for; "shifted": see
# shifted()), the cache laid before each report, and whether the members are added in
# reverse catalog order.
Variant = namedtuple("Variant", "name window cache reverse")
VARIANTS = [
    Variant("none", "asked", "none", False),
    Variant("reversed", "asked", "none", True),
    Variant("wide", "asked", "wide", False),
    Variant("30min", "asked", "30 min", False),
    Variant("60min", "asked", "60 min", False),
    Variant("largest", "asked", "largest", False),
    Variant("shifted", "shifted", "none", False),
    Variant("shifted-wide", "shifted", "wide, 00:00 phase", False),
    Variant("shifted-largest", "shifted", "largest", False),
]


def shifted(day0, day1):
    """The window from 07:41:00 after day0 to 04:13:20 after day1 (days after START_JD): no
    whole number of 10-minute steps, and off their phase."""
    return day0 + 461.0 / 1440.0, day1 + (253.0 + 1.0 / 3.0) / 1440.0


def epoch_at(day):
    """The UTC epoch `day` days after START_JD."""
    from orvantis import enums, time as otime

    return otime.Epoch.from_days_since_1950(START_JD - DS50_JD + day, enums.TimeSystem.UTC)


def seconds_after(epoch, day0):
    """Seconds from START_JD + day0 (days) to `epoch`."""
    return (epoch.days_since_1950 - (START_JD - DS50_JD + day0)) * 86400.0


def satellite(row):
    """A satellite of a catalog row (norad, line1, line2), its id the catalogue number."""
    from orvantis import bodies, elements

    s = bodies.Satellite.from_tle(elements.TLE.from_lines(row[1], row[2]))
    s.id = str(row[0])
    return s


def constellation(catalog, reverse=False):
    """The catalog as a constellation keyed by the members' ids, added in catalog order (or
    in reverse), and {satellite id: catalog index}."""
    from orvantis import bodies

    c = bodies.Constellation()
    for k in (reversed(range(len(catalog))) if reverse else range(len(catalog))):
        c[str(catalog[k][0])] = satellite(catalog[k])
    return c, {str(row[0]): k for k, row in enumerate(catalog)}


def lay(body, cache, window):
    """Caches ephemerides in a constellation's members (cache_ephemeris) or in a satellite
    (get_ephemeris) as CACHES[cache] gives them for `window`."""
    from orvantis import time as otime

    if CACHES[cache] is None:
        return
    a, b, minutes = CACHES[cache](*window)
    span = (epoch_at(a), epoch_at(b), otime.TimeSpan.from_minutes(minutes))
    if hasattr(body, "cache_ephemeris"):
        body.cache_ephemeris(*span)
    else:
        body.get_ephemeris(*span)


def screen(catalog, day0, day1, distance):
    """The package's report over [START_JD + day0, START_JD + day1] (days), the constellation
    screened, {satellite id: catalog index}, and the window's two epochs."""
    c, index = constellation(catalog)
    start, end = epoch_at(day0), epoch_at(day1)
    return c.get_ca_report_vs_many(start, end, distance), c, index, start, end


# ---- comparisons --------------------------------------------------------------------------


class Tally:
    """One report road against the oracle, summed over its calls: the events it had to hold
    (checked) and those it held exactly (matched), the events let go either way (either),
    the largest errors of the matched ones by name, the failures (text) and the pairs
    reported."""

    def __init__(self):
        self.checked = self.matched = self.either = 0
        self.worst = {}
        self.failures = []
        self.pairs = set()

    def error(self, name, value):
        self.worst[name] = max(self.worst.get(name, 0.0), abs(value))

    def line(self):
        worst = ", ".join(f"{name} {value * scale:.3g} {unit}" for name, (scale, unit), value in
                          ((n, UNITS[n], v) for n, v in sorted(self.worst.items())))
        return (f"{self.matched} of {self.checked} exact, {self.either} either way"
                + (f"; worst {worst}" if worst else "") + f"; {len(self.failures)} failures")


UNITS = {"distance": (1e3, "m"), "epoch": (1e3, "ms"), "minimum": (1e3, "m"), "maximum": (1e3, "m"),
         "crossing": (1e3, "ms"), "window end": (1e3, "ms")}


def match_approaches(truth, reported, scope, distance):
    """Reported approaches {(i, j): (km, seconds after day0)} against the oracle's truth
    (every pair under distance + 1 m) over the pairs for which `scope` is true: missed
    [(key, true)], invented [(key, km, seconds)], off [(key, km, seconds, true)], matched
    [(key, km - true km, seconds - true seconds, true)]."""
    missed, invented, off, matched = [], [], [], []
    for key, (km, seconds) in sorted(reported.items()):
        true = truth.get(key)
        if true is None:
            invented.append((key, km, seconds))
            continue
        dd, dt = km - true.distance, seconds - true.seconds
        if abs(dd) > DISTANCE_TOLERANCE or (true.speed > SLOW and abs(dt) > EPOCH_TOLERANCE):
            off.append((key, km, seconds, true))
        else:
            matched.append((key, dd, dt, true))
    for key, true in sorted(truth.items()):
        if key not in reported and scope(key) and true.distance < distance - DISTANCE_TOLERANCE:
            missed.append((key, true))
    return missed, invented, off, matched


def by_pair(records, index, tally, names=str):
    """{(i, j): record} of pair records (CloseApproach, ProximityEvent) by the catalogue
    indices of their primary and secondary; a pair reported twice is a failure."""
    out = {}
    for record in records:
        i, j = index[record.primary_id], index[record.secondary_id]
        key = (min(i, j), max(i, j))
        if key in out:
            tally.failures.append(f"pair {names(key)} reported twice")
        out[key] = record
    return out


def approaches_of(records, index, day0, tally):
    """{(i, j): (km, seconds after day0)} of CloseApproach records (a pair reported twice is a
    failure)."""
    return {key: (ca.distance, seconds_after(ca.epoch, day0))
            for key, ca in by_pair(records, index, tally).items()}


def tally_approaches(tally, truth, reported, scope, distance, names):
    """Adds a comparison of match_approaches to `tally`; names(key) -> text."""
    missed, invented, off, matched = match_approaches(truth, reported, scope, distance)
    for key, true in truth.items():
        if scope(key):
            if true.distance < distance - DISTANCE_TOLERANCE:
                tally.checked += 1
            elif true.distance < distance + DISTANCE_TOLERANCE:
                tally.either += 1
    for key, dd, dt, true in matched:
        tally.matched += true.distance < distance - DISTANCE_TOLERANCE
        tally.error("distance", dd)
        if true.speed > SLOW:
            tally.error("epoch", dt)
    tally.pairs |= set(reported)
    tally.failures += [f"MISSED {names(k)}: true {t.distance:.4f} km at {t.seconds:.3f} s" for k, t in missed]
    tally.failures += [f"INVENTED {names(k)}: reported {km:.4f} km at {s:.3f} s" for k, km, s in invented]
    tally.failures += [f"OFF {names(k)}: reported {km:.4f} km at {s:.4f} s, true {t.distance:.4f} km at "
                       f"{t.seconds:.4f} s ({t.speed:.3f} km/s)" for k, km, s, t in off]


def compare(oracle, report, constellation, index, distance):
    """Lists comparing a report among all members with the oracle, and the oracle's
    approaches: missed rows (index pair, true Approach, the package's interpolated
    separation at its epoch), invented rows (index pair, reported km, direct km at the
    reported epoch, the nearest true approach or None), off rows (index pair, reported km,
    reported seconds after day0, true Approach), matched rows (index pair, reported km -
    true km, reported epoch - true epoch in s, true Approach), truth {index pair: Approach}
    (every pair under D + 1 m)."""
    from orvantis import time as otime

    truth = oracle.truth(distance)
    reported = approaches_of(report.close_approaches, index, oracle.day0, Tally())
    missed, invented, off, matched = match_approaches(truth, reported, lambda key: True, distance)
    span = oracle.offsets[-1]
    invented = [(key, km, oracle.distance_at(*key, seconds),
                 oracle.refine(*key, max(seconds - SAMPLE_STEP, 0.0), min(seconds + SAMPLE_STEP, span)))
                for key, km, seconds in invented]
    if missed:  # the members' ephemerides over the window (the screening built them)
        ephemerides = constellation.get_ephemeris(report.start, report.end, otime.TimeSpan.from_minutes(10.0))
        ids = {k: satellite_id for satellite_id, k in index.items()}
        rows = []
        for key, true in missed:
            at = epoch_at(oracle.day0 + true.seconds / 86400.0)
            a = ephemerides[ids[key[0]]].get_state_at_epoch(at)
            b = ephemerides[ids[key[1]]].get_state_at_epoch(at)
            rows.append((key, true, a.position.distance(b.position)))
        missed = rows
    return missed, invented, off, matched, truth


def tally_proximity(tally, truth, events, index, window, scope, distance, names):
    """Adds to `tally` the comparison of ProximityEvent records with the oracle's extremes
    (truth: {(i, j): Extremes} of the pairs of note 5) over the pairs in `scope`."""
    day0, span = window[0], (window[1] - window[0]) * 86400.0
    reported = by_pair(events, index, tally, names)
    tally.pairs |= set(reported)
    for key, ev in sorted(reported.items()):
        true = truth.get(key)
        if true is None or true.maximum > distance + DISTANCE_TOLERANCE:
            tally.failures.append(f"INVENTED {names(key)}: reported {ev.minimum_distance:.4f}-"
                                  f"{ev.maximum_distance:.4f} km" + ("" if true is None else
                                                                     f", true greatest {true.maximum:.4f} km"))
            continue
        errors = {"minimum": ev.minimum_distance - true.minimum, "maximum": ev.maximum_distance - true.maximum}
        ends = (seconds_after(ev.start_epoch, day0), seconds_after(ev.end_epoch, day0) - span)
        if max(abs(v) for v in errors.values()) > DISTANCE_TOLERANCE or max(map(abs, ends)) > EPOCH_TOLERANCE:
            tally.failures.append(f"OFF {names(key)}: reported {ev.minimum_distance:.4f}-{ev.maximum_distance:.4f} "
                                  f"km, true {true.minimum:.4f}-{true.maximum:.4f} km, span ends off by "
                                  f"{ends[0]:.4f} s and {ends[1]:.4f} s")
            continue
        tally.matched += true.maximum <= distance - DISTANCE_TOLERANCE
        for name, value in errors.items():
            tally.error(name, value)
        tally.error("window end", max(map(abs, ends)))
    for key, true in sorted(truth.items()):
        if not scope(key) or true.maximum > distance + DISTANCE_TOLERANCE:
            continue
        if true.maximum > distance - DISTANCE_TOLERANCE:
            tally.either += 1
            continue
        tally.checked += 1
        if key not in reported:
            tally.failures.append(f"MISSED {names(key)}: true {true.minimum:.4f}-{true.maximum:.4f} km")


def match_passes(passes, accesses, min_duration):
    """Reported accesses [(start, end)] (seconds after day0) of one object from one site
    against its true Passes above the report's min_el: matched [(start - true start, end -
    true end)] of the passes at least min_duration long, missed [(start, end)], invented
    [(start, end)], off [((start, end), (true start, true end))], and the number let go
    either way (a length within 2 ms of min_duration, a graze)."""
    tol = EPOCH_TOLERANCE
    near = lambda a, b: any(z0 - tol <= b and a <= z1 + tol for z0, z1 in passes.zones)
    true = passes.above
    used = set()
    matched, missed, invented, off = [], [], [], []
    either = 0
    for a, b in accesses:
        k = next((k for k, (s, e) in enumerate(true) if k not in used and abs(a - s) <= tol and abs(b - e) <= tol),
                 None)
        if k is not None:
            used.add(k)
            s, e = true[k]
            if e - s > min_duration + 2.0 * tol and not near(s, e):
                matched.append((a - s, b - e))
            elif e - s >= min_duration - 2.0 * tol or near(s, e):
                either += 1
            else:
                invented.append((a, b))  # shorter than min_duration
            continue
        if near(a, b):
            either += 1
            continue
        k = next((k for k, (s, e) in enumerate(true) if k not in used and s < b and a < e), None)
        if k is not None:
            used.add(k)
            off.append(((a, b), true[k]))
        else:
            invented.append((a, b))
    for k, (s, e) in enumerate(true):
        if k in used or e - s < min_duration - 2.0 * tol:
            continue
        if e - s <= min_duration + 2.0 * tol or near(s, e):
            either += 1
        else:
            missed.append((s, e))
    return matched, missed, invented, off, either


def tally_passes(tally, passes, accesses, min_duration, label):
    """Adds match_passes to `tally`; label names the object, site and case."""
    matched, missed, invented, off, either = match_passes(passes, accesses, min_duration)
    tally.checked += len(matched) + len(missed) + len(off)
    tally.matched += len(matched)
    tally.either += either
    for ds, de in matched:
        tally.error("crossing", max(abs(ds), abs(de)))
    tally.failures += [f"MISSED {label}: pass {s:.4f}-{e:.4f} s" for s, e in missed]
    tally.failures += [f"INVENTED {label}: access {a:.4f}-{b:.4f} s" for a, b in invented]
    tally.failures += [f"OFF {label}: access {a:.4f}-{b:.4f} s, pass {s:.4f}-{e:.4f} s" for (a, b), (s, e) in off]


def accesses_by(records, key_of, day0):
    """{key_of(access): [(start, end)]} of HorizonAccess records, seconds after day0."""
    out = {}
    for a in records:
        out.setdefault(key_of(a), []).append((seconds_after(a.start.epoch, day0), seconds_after(a.end.epoch, day0)))
    return out


# ---- runs ----------------------------------------------------------------------------------


def window_text(window):
    at = lambda day: f"{int(day)}d {day % 1.0 * 24.0:06.3f}h"
    return f"{at(window[0])} to {at(window[1])}"


def check_approaches(catalog, oracle, window, variant, distance, targets):
    """{road: Tally} of the close-approach reports over `window` in `variant`: among all
    members, each of `targets` (catalog indices) against the members, and satellite against
    satellite for every true or reported pair."""
    truth = oracle.truth(distance)
    start, end = epoch_at(window[0]), epoch_at(window[1])
    names = lambda key: f"{catalog[key[0]][0]}/{catalog[key[1]][0]}"
    out = {road: Tally() for road in ("ca vs_many", "ca vs_one", "ca single")}
    c, index = constellation(catalog, variant.reverse)
    lay(c, variant.cache, window)
    records = c.get_ca_report_vs_many(start, end, distance).close_approaches
    reported = approaches_of(records, index, window[0], out["ca vs_many"])
    tally_approaches(out["ca vs_many"], truth, reported, lambda key: True, distance, names)

    c, index = constellation(catalog, variant.reverse)
    lay(c, variant.cache, window)
    for k in targets:
        target = satellite(catalog[k])
        lay(target, variant.cache, window)
        records = c.get_ca_report_vs_one(target, start, end, distance).close_approaches
        if any(ca.primary_id != target.id for ca in records):
            out["ca vs_one"].failures.append(f"target {target.id} is not the primary of its report")
        reported = approaches_of(records, index, window[0], out["ca vs_one"])
        tally_approaches(out["ca vs_one"], truth, reported, lambda key: k in key, distance, names)

    for i, j in sorted(set(truth) | out["ca vs_many"].pairs):
        a, b = satellite(catalog[i]), satellite(catalog[j])
        lay(a, variant.cache, window)
        lay(b, variant.cache, window)
        ca = a.get_close_approach(b, start, end, distance)
        reported = approaches_of([ca] if ca else [], index, window[0], out["ca single"])
        tally_approaches(out["ca single"], truth, reported, lambda key: key == (i, j), distance, names)
    return out


def check_proximity(catalog, oracle, window, variant, distance):
    """{road: Tally} of the proximity reports over `window` in `variant`: among all members,
    each object of a pair within the threshold against the members (its own event, of no
    separation, included), satellite against satellite for every pair of note 5, and so again
    with thresholds 2 m under and 2 m over each pair's greatest separation (no event, then
    its event)."""
    truth = oracle.proximity(distance)
    start, end = epoch_at(window[0]), epoch_at(window[1])
    names = lambda key: f"{catalog[key[0]][0]}/{catalog[key[1]][0]}"
    out = {road: Tally() for road in ("proximity vs_many", "proximity vs_one", "proximity single",
                                      "proximity at maximum")}
    c, index = constellation(catalog, variant.reverse)
    lay(c, variant.cache, window)
    events = c.get_proximity_report_vs_many(start, end, distance).events
    tally_proximity(out["proximity vs_many"], truth, events, index, window, lambda key: True, distance, names)

    c, index = constellation(catalog, variant.reverse)
    lay(c, variant.cache, window)
    targets = sorted({i for key, x in truth.items() if x.maximum <= distance + DISTANCE_TOLERANCE for i in key})
    for k in targets:
        target = satellite(catalog[k])
        lay(target, variant.cache, window)
        events = c.get_proximity_report_vs_one(target, start, end, distance).events
        if any(ev.primary_id != target.id for ev in events):
            out["proximity vs_one"].failures.append(f"target {target.id} is not the primary of its report")
        own = dict(truth)
        own[(k, k)] = Extremes(0.0, 0.0)
        tally_proximity(out["proximity vs_one"], own, events, index, window, lambda key: k in key, distance, names)

    for i, j in sorted(set(truth) | out["proximity vs_many"].pairs):
        a, b = satellite(catalog[i]), satellite(catalog[j])
        lay(a, variant.cache, window)
        lay(b, variant.cache, window)
        report = a.get_proximity_report(b, start, end, distance)
        if report is None:
            out["proximity single"].failures.append(f"no report for {names((i, j))}")
            continue
        tally_proximity(out["proximity single"], truth, report.events, index, window, lambda key: key == (i, j),
                        distance, names)

    t = out["proximity at maximum"]
    for key, true in sorted(truth.items()):
        for threshold in (true.maximum - 2.0 * DISTANCE_TOLERANCE, true.maximum + 2.0 * DISTANCE_TOLERANCE):
            a, b = satellite(catalog[key[0]]), satellite(catalog[key[1]])
            lay(a, variant.cache, window)
            lay(b, variant.cache, window)
            failures, checked = len(t.failures), t.checked
            report = a.get_proximity_report(b, start, end, threshold)
            tally_proximity(t, {key: true}, report.events, index, window, lambda k: k == key, threshold, names)
            if t.checked == checked:  # the threshold under the greatest separation: no event
                t.checked += 1
                t.matched += len(t.failures) == failures
    return out


def check_access(catalog, oracle, window, variant, singles, workers=1):
    """{road: Tally} of the access reports over `window` in `variant`: the constellation's
    from every site for every case, and the satellite's from all sites at once for the
    objects `singles` (catalog indices)."""
    from orvantis import bodies, time as otime

    passes = oracle.passes(SITES, sorted({m for m, _ in ACCESS_CASES}), workers)
    start, end = epoch_at(window[0]), epoch_at(window[1])
    usable = np.flatnonzero(oracle.usable)
    label = lambda i, s, m, d: f"{catalog[i][0]} from {SITES[s][0]} above {m:g} deg for {d:g} s"
    out = {road: Tally() for road in ("access constellation", "access satellite")}
    c, index = constellation(catalog, variant.reverse)
    lay(c, variant.cache, window)
    for s, site in enumerate(SITES):
        observatory = bodies.Observatory(*site[1:])
        for m, duration in ACCESS_CASES:
            records = c.get_horizon_access_report(observatory, start, end, m,
                                                  otime.TimeSpan.from_seconds(duration)).accesses
            got = accesses_by(records, lambda a: index[a.satellite_id], window[0])
            t = out["access constellation"]
            if any(a.observatory_id != observatory.id for a in records):
                t.failures.append(f"accesses from {site[0]} name another observatory")
            for i in usable:
                tally_passes(t, passes[(i, s, m)], got.pop(i, []), duration, label(i, s, m, duration))
            t.failures += [f"accesses of unusable object {catalog[i][0]}" for i in got]

    observatories = [bodies.Observatory(*site[1:]) for site in SITES]
    site_of = {o.id: s for s, o in enumerate(observatories)}
    for i in singles:
        if not oracle.usable[i]:
            continue
        sat = satellite(catalog[i])
        lay(sat, variant.cache, window)
        for m, duration in ACCESS_CASES:
            report = sat.get_observatory_access_report(observatories, start, end, m,
                                                       otime.TimeSpan.from_seconds(duration))
            got = accesses_by(report.accesses, lambda a: site_of[a.observatory_id], window[0])
            for s in range(len(SITES)):
                tally_passes(out["access satellite"], passes[(i, s, m)], got.get(s, []), duration,
                             label(i, s, m, duration))
    return out


def truth_summary(catalog, oracle, args):
    """Lines describing what the oracle found over its window."""
    lines = []
    truth = oracle.truth(args.distance)
    under = [k for k, a in truth.items() if a.distance < args.distance]
    eccentric = [k for k in under if max(oracle.sats[k[0]].ecco, oracle.sats[k[1]].ecco) > 0.1]
    edge = [k for k, a in truth.items() if abs(a.distance - args.distance) < DISTANCE_TOLERANCE]
    ends = {k: d for k, d in oracle.at_ends.items() if k not in truth}
    lines.append(f"  close approaches under {args.distance:g} km: {len(under)} ({len(eccentric)} with an eccentric "
                 f"object), {len(edge)} within 1 m of the threshold, {len(ends)} under it only at a window end")
    if args.proximity:
        near = oracle.proximity(args.proximity)
        within = sum(1 for x in near.values() if x.maximum <= args.proximity)
        lines.append(f"  proximity: {len(near)} pairs at most {args.proximity:g} km + 1 m apart at every sample, "
                     f"{within} within {args.proximity:g} km all the window")
    if args.access:
        passes = oracle.passes(SITES, sorted({m for m, _ in ACCESS_CASES}), args.workers)
        count = sum(len(p.above) for p in passes.values())
        zones = [(key, z) for key, p in sorted(passes.items()) for z in p.zones]
        lines.append(f"  accesses: {count} passes of {int(oracle.usable.sum())} objects from {len(SITES)} sites above "
                     f"{len({m for m, _ in ACCESS_CASES})} elevations, {len(zones)} grazes (either way)"
                     + "".join(f"\n    {catalog[i][0]} from {SITES[s][0]} at {m:g} deg: {a:.3f}-{b:.3f} s"
                               for (i, s, m), (a, b) in zones[:20]))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hours", type=float, default=24.0)
    parser.add_argument("--from-hour", type=float, default=0.0)
    parser.add_argument("--distance", type=float, default=10.0, help="close-approach threshold, km")
    parser.add_argument("--proximity", type=float, default=500.0, help="proximity threshold, km (0: none)")
    parser.add_argument("--access", action=argparse.BooleanOptionalAction, default=True)
    parser.add_argument("--caches", default=",".join(v.name for v in VARIANTS),
                        help="the variants to run, of " + ", ".join(v.name for v in VARIANTS))
    parser.add_argument("--single-every", type=int, default=1,
                        help="the satellite access report for every n-th object of the catalog")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--catalog", default=str(SAMPLE), help="a 3-line TLE file (default: the sample catalog)")
    args = parser.parse_args()
    catalog = read_catalog(args.catalog)
    asked = (args.from_hour / 24.0, (args.from_hour + args.hours) / 24.0)
    windows = {"asked": asked, "shifted": shifted(*asked)}
    chosen = args.caches.split(",")
    unknown = set(chosen) - {v.name for v in VARIANTS}
    if unknown:
        parser.error(f"unknown variants: {', '.join(sorted(unknown))}")
    print(f"{len(catalog)} objects from 2024-03-01 00:00 UTC; thresholds {args.distance:g} km (close approaches), "
          f"{args.proximity:g} km (proximity); accesses from {len(SITES)} sites, (min_el deg, min_duration s) "
          f"{ACCESS_CASES}")
    oracles, pairs, failures = {}, {}, 0
    for variant in (v for v in VARIANTS if v.name in chosen):
        window = windows[variant.window]
        if variant.window not in oracles:
            t0 = time.perf_counter()
            oracles[variant.window] = oracle = Oracle(catalog, *window, workers=args.workers)
            lines = truth_summary(catalog, oracle, args)
            print(f"oracle over {window_text(window)} ({time.perf_counter() - t0:.0f} s):")
            print("\n".join(lines))
        oracle = oracles[variant.window]
        t0 = time.perf_counter()
        truth = oracle.truth(args.distance)
        results = check_approaches(catalog, oracle, window, variant, args.distance,
                                   sorted({i for key in truth for i in key}))
        if args.proximity:
            results.update(check_proximity(catalog, oracle, window, variant, args.proximity))
        if args.access:
            results.update(check_access(catalog, oracle, window, variant, range(0, len(catalog), args.single_every),
                                        args.workers))
        print(f"variant {variant.name}: {window_text(window)}, cache {variant.cache}, members in "
              f"{'reverse ' if variant.reverse else ''}catalog order ({time.perf_counter() - t0:.0f} s)")
        for road, tally in results.items():
            print(f"  {road:21s} {tally.line()}")
            for text in tally.failures[:20]:
                print(f"    {text}")
            failures += len(tally.failures)
            if road.endswith("vs_many"):
                pairs.setdefault((variant.window, road), []).append((variant.name, tally.pairs))
    for (name, road), runs in pairs.items():
        same = all(p == runs[0][1] for _, p in runs)
        print(f"{road} over the {name} window: {'the same' if same else 'NOT the same'} pairs in "
              + ", ".join(v for v, _ in runs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
