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
   |a| <= 1.01 mu / r^2 (two-body gravity; J2, drag and the rest stay well inside the 1 %),
   taken at the object's smallest radius less what its speed can change it within a step,
   and its speed at most the largest sampled speed plus |a| h.
3. Windows. Around each sample t_k the window |t - t_k| <= h/2 (clipped to the span). With
   the relative position and velocity dr, dv at t_k, the separation vector at t_k + tau
   differs from dr + dv tau by at most A tau^2 / 2, A = |a_i| + |a_j|, so the separation in
   the window is at least the least distance of the straight line dr + dv tau over the
   window less A (h/2)^2 / 2. Windows where that lower bound reaches below D are refined;
   no other window can hold an approach under D. A pair under D somewhere in the window is
   less than R = D + 2 v_max h/2 + A_max (h/2)^2 apart at t_k, so only the pairs that share
   a cube of side R at t_k, or lie in neighbouring cubes, are looked at (numpy, per sample).
4. Refinement. Golden-section search of the directly propagated separation over each
   such window (a nearly straight relative path over one minute: the separation has one
   minimum there), to 1e-4 s; each pair's true minimum is the least refined value.

Screening reports at most one approach per pair (its smallest). The comparison:
- missed: a pair whose true minimum is under D that the report does not hold. It counts as
  explained by interpolation only when its true minimum is at least D - margin
  (the margin: how far the 10-minute interpolation can move a LEO separation) and the
  package's own interpolated separation at the true epoch is not under D.
- invented: a reported approach whose directly propagated separation at the reported
  epoch differs from the reported distance by more than the margin, or whose pair's true
  minimum is not under D + margin.
"""

import argparse
import math
import sys
import time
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

    def refine(self, i, j, a, b, tol=1e-4):
        """Golden-section minimum of the direct separation over [a, b] (s after day0):
        (distance km, seconds)."""
        f = lambda t: self.distance_at(i, j, t)
        c, d = b - GOLDEN * (b - a), a + GOLDEN * (b - a)
        fc, fd = f(c), f(d)
        while b - a > tol:
            if fc < fd:
                b, d, fd = d, c, fc
                c = b - GOLDEN * (b - a)
                fc = f(c)
            else:
                a, c, fc = c, d, fd
                d = a + GOLDEN * (b - a)
                fd = f(d)
        best = min((fc, c), (fd, d), (f(a), a), (f(b), b))
        return best

    def approaches(self, distance):
        """{(i, j): (true minimum km, seconds after day0)} for every pair whose direct
        separation comes under `distance`, and the number of windows refined."""
        h = SAMPLE_STEP
        span = self.offsets[-1]
        found = {}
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
                d, at = self.refine(int(i), int(j), lo, hi)
                if d < distance and d < found.get((int(i), int(j)), (math.inf, 0.0))[0]:
                    found[(int(i), int(j))] = (d, at)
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


def compare(oracle, report, constellation, index, distance, margin):
    """Lists comparing a report with the oracle, and the oracle's approaches:
    missed and explained rows (index pair, true minimum km, seconds after day0, the package's
    interpolated separation there), invented and matched rows (index pair, reported km,
    direct km at the reported epoch, true minimum km), truth {index pair: (km, seconds)}."""
    from orvantis import enums, time as otime

    truth, _ = oracle.approaches(distance)
    reported = {}
    for ca in report.close_approaches:
        i, j = index[ca.primary_id], index[ca.secondary_id]
        reported[(min(i, j), max(i, j))] = ca
    matched, invented = [], []
    for key, ca in reported.items():
        seconds = (ca.epoch.days_since_1950 - (START_JD - DS50_JD + oracle.day0)) * 86400.0
        direct = oracle.distance_at(key[0], key[1], seconds)
        true_min = truth.get(key, (math.inf, None))[0]
        row = (key, ca.distance, direct, true_min)
        if abs(direct - ca.distance) > margin or not true_min < distance + margin:
            invented.append(row)
        else:
            matched.append(row)
    missed, explained = [], []
    ids = {k: satellite_id for satellite_id, k in index.items()}
    ephemerides = None
    for key, (d, at) in sorted(truth.items()):
        if key in reported:
            continue
        if ephemerides is None:  # the members' cached ephemerides (the screening built them)
            ephemerides = constellation.get_ephemeris(report.start, report.end, otime.TimeSpan.from_minutes(10.0))
        epoch = otime.Epoch.from_days_since_1950(START_JD - DS50_JD + oracle.day0 + at / 86400.0,
                                                 enums.TimeSystem.UTC)
        a = ephemerides[ids[key[0]]].get_state_at_epoch(epoch)
        b = ephemerides[ids[key[1]]].get_state_at_epoch(epoch)
        interpolated = a.position.distance(b.position)
        row = (key, d, at, interpolated)
        if d >= distance - margin and interpolated >= distance:
            explained.append(row)
        else:
            missed.append(row)
    return missed, explained, invented, matched, truth


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hours", type=float, default=24.0)
    parser.add_argument("--from-hour", type=float, default=0.0)
    parser.add_argument("--distance", type=float, default=10.0)
    parser.add_argument("--margin", type=float, default=3.5)
    parser.add_argument("--workers", type=int, default=4)
    args = parser.parse_args()
    catalog = read_catalog()
    day0, day1 = args.from_hour / 24.0, (args.from_hour + args.hours) / 24.0
    t0 = time.perf_counter()
    report, c, index, _, _ = screen(catalog, day0, day1, args.distance)
    t1 = time.perf_counter()
    oracle = Oracle(catalog, day0, day1, workers=args.workers)
    t2 = time.perf_counter()
    missed, explained, invented, matched, truth = compare(oracle, report, c, index, args.distance, args.margin)
    t3 = time.perf_counter()
    norad = [n for n, _, _ in catalog]
    name = lambda key: f"{norad[key[0]]}/{norad[key[1]]}"
    print(f"{len(catalog)} objects, {args.hours:g} h from 2024-03-01 {args.from_hour:g} h, {args.distance:g} km, "
          f"margin {args.margin:g} km")
    print(f"screening {t1 - t0:.1f} s, sampling {t2 - t1:.1f} s, brute force and comparison {t3 - t2:.1f} s")
    print(f"true approaches under {args.distance:g} km: {len(truth)}; reported: {len(report.close_approaches)}")
    worst = max((abs(r[1] - r[2]) for r in matched), default=0.0)
    print(f"matched {len(matched)} (largest |reported - direct at the reported epoch| {worst:.4f} km)")
    for key, d, at, interp in explained:
        print(f"  not reported, explained by interpolation: {name(key)} true {d:.3f} km at {at:.1f} s, "
              f"interpolated {interp:.3f} km")
    for key, d, at, interp in missed:
        print(f"  MISSED: {name(key)} true {d:.3f} km at {at:.1f} s, interpolated {interp:.3f} km")
    for key, rep, direct, true_min in invented:
        print(f"  INVENTED: {name(key)} reported {rep:.3f} km, direct {direct:.3f} km, true minimum {true_min:.3f}")
    return 1 if missed or invented else 0


if __name__ == "__main__":
    sys.exit(main())
