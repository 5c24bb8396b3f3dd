"""Brute-force close approaches of a TLE catalog by direct SGP4 (python3-sgp4), and the
comparison of a screening report with them.

    PYTHONPATH=build/pkg /usr/bin/python3 tests/python/ca_oracle.py [--hours 24] [--workers 4]

screens the whole sample catalog (examples/data/catalog.tle) over one day from 2024-03-01
00:00 UTC with Constellation.get_ca_report_vs_many at 10 km, finds every approach under
10 km by brute force and prints the comparison; test_screening_oracle.py runs the same
comparison on a part of the day in CI.

The oracle, and why it cannot miss an approach:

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

Screening reports at most one approach per pair (its smallest). The comparison is exact:
- missed: a pair whose true minimum is under D that the report does not hold;
- invented: a reported pair whose true minimum is not under D;
- off: a reported approach whose distance is more than 1 m from the pair's true minimum, or
  whose epoch is more than 1 ms from it while the objects pass faster than 10 m/s.
A pair whose true minimum lies within 1 m of D may be reported or not; when it is, it must
match.
"""

import argparse
import math
import sys
import time
from collections import namedtuple
from multiprocessing import Pool
from pathlib import Path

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

# A stationary minimum of a pair's separation: km, seconds after day0, relative speed km/s.
Approach = namedtuple("Approach", "distance seconds speed")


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


def screen(catalog, day0, day1, distance):
    """The package's report over [START_JD + day0, START_JD + day1] (days), the constellation
    screened, {satellite id: catalog index}, and the window's two epochs."""
    from orvantis import bodies, elements, enums, time as otime

    start = otime.Epoch.from_days_since_1950(START_JD - DS50_JD + day0, enums.TimeSystem.UTC)
    end = otime.Epoch.from_days_since_1950(START_JD - DS50_JD + day1, enums.TimeSystem.UTC)
    c = bodies.Constellation()
    index = {}
    for k, (_, l1, l2) in enumerate(catalog):
        tle = elements.TLE.from_lines(l1, l2)
        c[tle.id] = bodies.Satellite.from_tle(tle)
        index[tle.id] = k
    report = c.get_ca_report_vs_many(start, end, distance)
    return report, c, index, start, end


def compare(oracle, report, constellation, index, distance):
    """Lists comparing a report with the oracle, and the oracle's approaches:
    missed rows (index pair, true Approach, the package's interpolated separation at its
    epoch), invented rows (index pair, reported km, direct km at the reported epoch, the
    nearest true approach or None), off rows (index pair, reported km, reported seconds
    after day0, true Approach), matched rows (index pair, reported km - true km, reported
    epoch - true epoch in s, true Approach), truth {index pair: Approach} (every pair
    under D + 1 m)."""
    from orvantis import enums, time as otime

    truth, _ = oracle.approaches(distance + DISTANCE_TOLERANCE)
    reported = {}
    for ca in report.close_approaches:
        i, j = index[ca.primary_id], index[ca.secondary_id]
        reported[(min(i, j), max(i, j))] = ca
    matched, invented, off = [], [], []
    span = oracle.offsets[-1]
    for key, ca in sorted(reported.items()):
        seconds = (ca.epoch.days_since_1950 - (START_JD - DS50_JD + oracle.day0)) * 86400.0
        true = truth.get(key)
        if true is None:
            direct = oracle.distance_at(key[0], key[1], seconds)
            near = oracle.refine(key[0], key[1], max(seconds - SAMPLE_STEP, 0.0), min(seconds + SAMPLE_STEP, span))
            invented.append((key, ca.distance, direct, near))
            continue
        dd, dt = ca.distance - true.distance, seconds - true.seconds
        if abs(dd) > DISTANCE_TOLERANCE or (true.speed > SLOW and abs(dt) > EPOCH_TOLERANCE):
            off.append((key, ca.distance, seconds, true))
        else:
            matched.append((key, dd, dt, true))
    missed = []
    ids = {k: satellite_id for satellite_id, k in index.items()}
    ephemerides = None
    for key, true in sorted(truth.items()):
        if key in reported or true.distance >= distance - DISTANCE_TOLERANCE:
            continue
        if ephemerides is None:  # the members' cached ephemerides (the screening built them)
            ephemerides = constellation.get_ephemeris(report.start, report.end, otime.TimeSpan.from_minutes(10.0))
        epoch = otime.Epoch.from_days_since_1950(START_JD - DS50_JD + oracle.day0 + true.seconds / 86400.0,
                                                 enums.TimeSystem.UTC)
        a = ephemerides[ids[key[0]]].get_state_at_epoch(epoch)
        b = ephemerides[ids[key[1]]].get_state_at_epoch(epoch)
        missed.append((key, true, a.position.distance(b.position)))
    return missed, invented, off, matched, truth


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hours", type=float, default=24.0)
    parser.add_argument("--from-hour", type=float, default=0.0)
    parser.add_argument("--distance", type=float, default=10.0)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--catalog", default=str(SAMPLE), help="a 3-line TLE file (default: the sample catalog)")
    args = parser.parse_args()
    catalog = read_catalog(args.catalog)
    day0, day1 = args.from_hour / 24.0, (args.from_hour + args.hours) / 24.0
    t0 = time.perf_counter()
    report, c, index, _, _ = screen(catalog, day0, day1, args.distance)
    t1 = time.perf_counter()
    oracle = Oracle(catalog, day0, day1, workers=args.workers)
    t2 = time.perf_counter()
    missed, invented, off, matched, truth = compare(oracle, report, c, index, args.distance)
    t3 = time.perf_counter()
    norad = [n for n, _, _ in catalog]
    name = lambda key: f"{norad[key[0]]}/{norad[key[1]]}"
    at = lambda seconds: f"{args.from_hour + seconds / 3600.0:.4f} h"
    print(f"{len(catalog)} objects, {args.hours:g} h from 2024-03-01 {args.from_hour:g} h, {args.distance:g} km")
    print(f"screening {t1 - t0:.1f} s, sampling {t2 - t1:.1f} s, brute force and comparison {t3 - t2:.1f} s")
    under = sum(1 for a in truth.values() if a.distance < args.distance)
    print(f"true approaches under {args.distance:g} km: {under}; reported: {len(report.close_approaches)}")
    worst_d = max((abs(r[1]) for r in matched), default=0.0)
    worst_t = max((abs(r[2]) for r in matched if r[3].speed > SLOW), default=0.0)
    print(f"matched {len(matched)} (largest |reported - true| {worst_d * 1000.0:.3f} m, epoch {worst_t * 1000.0:.3f} ms)")
    ends = {k: d for k, d in oracle.at_ends.items() if k not in truth}
    if ends:
        print(f"under {args.distance:g} km only at an end of the span (no approach): "
              + ", ".join(f"{name(k)} {d:.3f} km" for k, d in sorted(ends.items())))
    for key, true in ((k, a) for k, a in sorted(truth.items()) if abs(a.distance - args.distance) < DISTANCE_TOLERANCE):
        print(f"  within 1 m of the threshold (either way): {name(key)} true {true.distance:.6f} km")
    for key, true, interpolated in missed:
        print(f"  MISSED: {name(key)} true {true.distance:.4f} km at {at(true.seconds)} "
              f"({true.speed:.3f} km/s), interpolated {interpolated:.4f} km there")
    for key, rep, direct, near in invented:
        nearest = "none" if near is None else f"{near.distance:.4f} km at {at(near.seconds)}"
        print(f"  INVENTED: {name(key)} reported {rep:.4f} km, direct {direct:.4f} km at the reported epoch, "
              f"nearest true approach {nearest}")
    for key, rep, seconds, true in off:
        print(f"  OFF: {name(key)} reported {rep:.4f} km at {at(seconds)}, true {true.distance:.4f} km at "
              f"{at(true.seconds)} ({(rep - true.distance) * 1000.0:+.1f} m, {seconds - true.seconds:+.4f} s, "
              f"{true.speed:.3f} km/s)")
    return 1 if missed or invented or off else 0


if __name__ == "__main__":
    sys.exit(main())
