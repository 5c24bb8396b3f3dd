"""Manoeuvre estimation: BatchLeastSquares.solve with estimate_maneuver over a matrix of
impulsive burns, timed, each judged against its truth.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_maneuver.py
    /usr/bin/python3 bench/bench_maneuver.py --packages build/pkg ../old/build/pkg --shifts 0 0.25 0.5

The matrix: sample objects 56604 (LEO), 33517 (MEO), 45444 (GEO) and 10729 (Molniya);
in-track and cross-track burns of 1, 5 and 20 m/s half a day after the element epoch (plus
`--shifts` periods); noise-free radar observations from four lead times (0.05, 0.25, 0.45
and 0.70 periods after the burn) for 12 h (LEO) or 36 h (the others), from the sites of
tests/python/maneuver_truth.py, which also builds the post-burn element set with
python3-sgp4. A case is right when the epoch is within 3 min and the velocity change within
10 % + 0.1 m/s. Each package runs in a fresh interpreter; the table gives, per package,
the cases right and the total time of the solves (observation making not timed)."""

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


def run_one(shifts, verbose):
    sys.path.insert(0, str(TESTS))
    import maneuver_truth as mt
    from orvantis.estimation import BatchLeastSquares

    rows = {}
    for name, norad in CLASSES.items():
        lines = mt.sample_lines(norad)
        period = mt.period_minutes(lines)
        right = total = 0
        seconds = 0.0
        for shift in shifts:
            t_burn = mt.element_epoch(norad) + 0.5 + shift * period / 1440.0
            for axis in (1, 2):
                for size in (1.0, 5.0, 20.0):
                    for lead in (0.05, 0.25, 0.45, 0.70):
                        dv = tuple(size if k == axis else 0.0 for k in range(3))
                        burn = mt.Burn(norad, t_burn, dv)
                        near = period < 225.0
                        obs = burn.observations(t_burn + lead * period / 1440.0, 12.0 if near else 36.0,
                                                120.0 if near else 600.0)
                        bls = BatchLeastSquares(obs, burn.prior())
                        bls.estimate_maneuver = True
                        start = time.perf_counter()
                        bls.solve()
                        seconds += time.perf_counter() - start
                        ok = False
                        if bls.maneuver_epoch is not None and bls.delta_v is not None:
                            dt = (bls.maneuver_epoch.days_since_1950 - t_burn) * 1440.0
                            got = (bls.delta_v.x * 1e3, bls.delta_v.y * 1e3, bls.delta_v.z * 1e3)
                            ok = abs(dt) <= 3.0 and math.dist(got, dv) <= 0.1 * size + 0.1
                            if verbose:
                                print(f"{name} shift {shift} {'IC'[axis - 1]} {size:g} m/s lead {lead}: "
                                      f"{dt:+.2f} min ({got[0]:.3f}, {got[1]:.3f}, {got[2]:.3f}) "
                                      f"{'ok' if ok else 'WRONG'}", file=sys.stderr, flush=True)
                        right += ok
                        total += 1
        rows[name] = {"right": right, "total": total, "seconds": seconds}
    print(json.dumps(rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--packages", nargs="+", default=None)
    parser.add_argument("--shifts", type=float, nargs="+", default=[0.0],
                        help="burn epochs, in periods after half a day past the element epoch")
    parser.add_argument("--verbose", action="store_true", help="one line per case on stderr")
    parser.add_argument("--one", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.one:
        run_one(args.shifts, args.verbose)
        return
    env = dict(os.environ)
    packages = args.packages or [env.get("PYTHONPATH", "")]
    print(f"{'package':>24} {'class':>8} {'right':>7} {'seconds':>8}")
    for package in packages:
        env["PYTHONPATH"] = os.path.abspath(package) if package else ""
        cmd = [sys.executable, __file__, "--one", "--shifts", *map(str, args.shifts)]
        if args.verbose:
            cmd.append("--verbose")
        out = subprocess.run(cmd, env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
        rows = json.loads(out.strip().splitlines()[-1])
        label = package[-24:] if package else "(PYTHONPATH)"
        for name, r in rows.items():
            print(f"{label:>24} {name:>8} {r['right']:>3}/{r['total']:<3} {r['seconds']:>8.2f}", flush=True)
        print(f"{label:>24} {'all':>8} {sum(r['right'] for r in rows.values()):>3}/"
              f"{sum(r['total'] for r in rows.values()):<3} {sum(r['seconds'] for r in rows.values()):>8.2f}")


if __name__ == "__main__":
    main()
