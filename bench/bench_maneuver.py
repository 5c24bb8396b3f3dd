"""Manoeuvre estimation: BatchLeastSquares.solve with estimate_maneuver over two matrices of
impulsive burns, timed, each judged against its truth.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_maneuver.py
    /usr/bin/python3 bench/bench_maneuver.py --packages build/pkg ../old/build/pkg --shifts 0 0.25 0.5
    /usr/bin/python3 bench/bench_maneuver.py --matrix noisy --verbose
    /usr/bin/python3 bench/bench_maneuver.py --matrix clean --no-radial

The noise-free matrix: sample objects 56604 (LEO), 33517 (MEO), 45444 (GEO) and 10729 (Molniya);
in-track and cross-track burns of 1, 5 and 20 m/s half a day after the element epoch (plus
`--shifts` periods); noise-free radar observations from four lead times (0.05, 0.25, 0.45
and 0.70 periods after the burn) for 12 h (LEO) or 36 h (the others), from the sites of
tests/python/maneuver_truth.py, which also builds the post-burn element set with
python3-sgp4. A case is right when the epoch is within 3 min and the velocity change within
10 % + 0.1 m/s.

The noisy matrix: sample objects 54896 (LEO), 23686 (MEO) and 45444 (GEO); radial, in-track
and cross-track burns of 1, 3 and 10 m/s half a day after the element epoch, plus one arc
without a burn; observed from a quarter period after the burn for 12 h (LEO, every minute) or 36 h (every
10 minutes) from four sites, by six kinds of sensor with Gaussian noise from a seeded generator: optical
angles (2 arcsec), the same with angular rates (1e-4 deg/s), radar angles and range (0.01
deg, 20 m), the same with range rate (0.1 m/s), two optical and two radar sites, and a radar
with poor angles (0.07 deg, 30 m). A burn is right as above; an arc without a burn is right
when no velocity change of 0.3 m/s or more is reported.

Each package runs in a fresh interpreter; the tables give, per package, the cases right and
the total time of the solves (observation making not timed).

With `--no-radial` the solves run with `allow_radial_delta_v` off, and the clean matrix holds
radial burns too: in-track and cross-track burns are judged as above, and a radial burn is
kept out when the velocity change reported has a radial part below 0.1 m/s, wherever and
whatever else it is (rows "<class or kind> radial")."""

import argparse
import json
import math
import os
import subprocess
import sys
import time
from pathlib import Path

TESTS = Path(__file__).resolve().parents[1] / "tests" / "python"
CLASSES = {"LEO": 56604, "MEO": 33517, "GEO": 45444, "Molniya": 10729}
NOISY_OBJECTS = {"LEO": 54896, "MEO": 23686, "GEO": 45444}
NOISY_SITES = (0, 1, 5, 7)  # Colorado, Tokyo, Tenerife, Chile
FALSE_MANOEUVRE = 0.3  # m/s


def noisy_kinds(mt):
    """Kind name -> the four sites, each with its sensor's noise."""
    sites = [mt.SITES[i] for i in NOISY_SITES]
    mixed = (mt.OPTICAL, mt.OPTICAL, mt.RADAR, mt.RADAR)
    uniform = {"optical angles": mt.OPTICAL, "angles + rates": mt.OPTICAL_RATES, "angles + range": mt.RADAR,
               "+ range rate": mt.RADAR_DOPPLER, "poor-angle radar": mt.POOR_RADAR}
    kinds = {name: [(site, kind) for site in sites] for name, kind in uniform.items()}
    kinds["mixed"] = list(zip(sites, mixed))
    return kinds


def judge(bls, t_burn, dv, no_radial=False):
    """(right, epoch error min or None, fitted delta-v m/s or None). With radial change ruled
    out, a radial burn is right when it comes back without radial part."""
    size = math.sqrt(sum(x * x for x in dv))
    dt = got = None
    if bls.maneuver_epoch is not None and bls.delta_v is not None:
        dt = (bls.maneuver_epoch.days_since_1950 - t_burn) * 1440.0
        got = (bls.delta_v.x * 1e3, bls.delta_v.y * 1e3, bls.delta_v.z * 1e3)
    if no_radial and dv[0] != 0.0:
        return got is None or abs(got[0]) < 0.1, dt, got
    if got is None:
        return size == 0.0, dt, got
    if size == 0.0:
        return math.dist(got, dv) < FALSE_MANOEUVRE, dt, got
    return abs(dt) <= 3.0 and math.dist(got, dv) <= 0.1 * size + 0.1, dt, got


class Tally:
    """Cases right, cases and seconds per row."""

    def __init__(self):
        self.rows = {}

    def add(self, key, ok, seconds):
        row = self.rows.setdefault(key, {"right": 0, "total": 0, "seconds": 0.0})
        row["right"] += ok
        row["total"] += 1
        row["seconds"] += seconds


def timed_solve(observations, prior, allow_radial=True):
    """The manoeuvre solve of the observations from the prior, and its seconds."""
    from orvantis.estimation import BatchLeastSquares

    bls = BatchLeastSquares(observations, prior)
    bls.estimate_maneuver = True
    bls.allow_radial_delta_v = allow_radial
    start = time.perf_counter()
    bls.solve()
    return bls, time.perf_counter() - start


def run_noisy(verbose, no_radial=False):
    import random

    import maneuver_truth as mt

    tally = Tally()
    for kind_name, sites in noisy_kinds(mt).items():
        for name, norad in NOISY_OBJECTS.items():
            period = mt.period_minutes(mt.sample_lines(norad))
            t_burn = mt.element_epoch(norad) + 0.5
            near = period < 225.0
            burns = [(axis, size) for axis in range(3) for size in (1.0, 3.0, 10.0)] + [(0, 0.0)]
            for axis, size in burns:
                dv = tuple(size if k == axis else 0.0 for k in range(3))
                burn = mt.Burn(norad, t_burn, dv)
                rng = random.Random(f"{kind_name} {norad} {axis} {size}")
                obs = burn.noisy_observations(t_burn + 0.25 * period / 1440.0, 12.0 if near else 36.0,
                                              60.0 if near else 600.0, sites, rng)
                bls, spent = timed_solve(obs, burn.prior(), not no_radial)
                ok, dt, got = judge(bls, t_burn, dv, no_radial)
                if verbose:
                    told = "none" if dt is None else f"{dt:+.2f} min ({got[0]:.3f}, {got[1]:.3f}, {got[2]:.3f})"
                    print(f"{kind_name} {name} {'RIC'[axis] if size else '-'} {size:g} m/s ({len(obs)} obs): {told} "
                          f"{'ok' if ok else 'WRONG'}", file=sys.stderr, flush=True)
                radial = no_radial and dv[0] != 0.0
                tally.add(f"{kind_name} radial" if radial else kind_name, ok, spent)
    return tally.rows


def run_one(matrix, shifts, verbose, no_radial):
    sys.path.insert(0, str(TESTS))
    rows = {}
    if matrix in ("clean", "both"):
        rows.update(run_clean(shifts, verbose, no_radial))
    if matrix in ("noisy", "both"):
        rows.update(run_noisy(verbose, no_radial))
    print(json.dumps(rows))


def run_clean(shifts, verbose, no_radial=False):
    import maneuver_truth as mt

    tally = Tally()
    axes = (0, 1, 2) if no_radial else (1, 2)
    for name, norad in CLASSES.items():
        lines = mt.sample_lines(norad)
        period = mt.period_minutes(lines)
        for shift in shifts:
            t_burn = mt.element_epoch(norad) + 0.5 + shift * period / 1440.0
            for axis in axes:
                for size in (1.0, 5.0, 20.0):
                    for lead in (0.05, 0.25, 0.45, 0.70):
                        dv = tuple(size if k == axis else 0.0 for k in range(3))
                        burn = mt.Burn(norad, t_burn, dv)
                        near = period < 225.0
                        obs = burn.observations(t_burn + lead * period / 1440.0, 12.0 if near else 36.0,
                                                120.0 if near else 600.0)
                        bls, spent = timed_solve(obs, burn.prior(), not no_radial)
                        ok, dt, got = judge(bls, t_burn, dv, no_radial)
                        if dt is not None and verbose:
                            print(f"{name} shift {shift} {'RIC'[axis]} {size:g} m/s lead {lead}: "
                                  f"{dt:+.2f} min ({got[0]:.3f}, {got[1]:.3f}, {got[2]:.3f}) "
                                  f"{'ok' if ok else 'WRONG'}", file=sys.stderr, flush=True)
                        tally.add(f"{name} radial" if axis == 0 else name, ok, spent)
    return tally.rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--packages", nargs="+", default=None)
    parser.add_argument("--shifts", type=float, nargs="+", default=[0.0],
                        help="burn epochs, in periods after half a day past the element epoch")
    parser.add_argument("--matrix", choices=("clean", "noisy", "both"), default="both",
                        help="the noise-free matrix, the noisy one, or both")
    parser.add_argument("--no-radial", action="store_true",
                        help="allow_radial_delta_v off (the clean matrix with radial burns too)")
    parser.add_argument("--verbose", action="store_true", help="one line per case on stderr")
    parser.add_argument("--one", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.one:
        run_one(args.matrix, args.shifts, args.verbose, args.no_radial)
        return
    env = dict(os.environ)
    packages = args.packages or [env.get("PYTHONPATH", "")]
    print(f"{'package':>24} {'class / kind':>16} {'right':>7} {'seconds':>8}")
    for package in packages:
        env["PYTHONPATH"] = os.path.abspath(package) if package else ""
        cmd = [sys.executable, __file__, "--one", "--matrix", args.matrix, "--shifts", *map(str, args.shifts)]
        if args.verbose:
            cmd.append("--verbose")
        if args.no_radial:
            cmd.append("--no-radial")
        out = subprocess.run(cmd, env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
        rows = json.loads(out.strip().splitlines()[-1])
        label = package[-24:] if package else "(PYTHONPATH)"
        for name, r in rows.items():
            print(f"{label:>24} {name:>16} {r['right']:>3}/{r['total']:<3} {r['seconds']:>8.2f}", flush=True)
        print(f"{label:>24} {'all':>16} {sum(r['right'] for r in rows.values()):>3}/"
              f"{sum(r['total'] for r in rows.values()):<3} {sum(r['seconds'] for r in rows.values()):>8.2f}")


if __name__ == "__main__":
    main()
