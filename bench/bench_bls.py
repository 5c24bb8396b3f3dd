"""Batch least squares: BatchLeastSquares.solve() with 200 and 1,000 right-ascension/
declination observations, 6 parameters (elements) and 8 (elements, drag, radiation
pressure), at 1 and 8 pool threads.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_bls.py            # threads 1 and 8
    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_bls.py --threads 8

Without --threads the script runs itself once per thread count (the pool size is fixed at
first use). Each case fits an extended (XP) element set, displaced by several km, to
noise-free observations of the true set from six sites over 1.5 days; it prints the
median solve time of --repeat runs, the iterations and the time per iteration. The
predictions inside one iteration run on the pool, in parallel (the estimator's lock is taken
only to read the libraries' last error message after a failed prediction); the Jacobian runs
one column per parameter, so at most 6 or 8 threads share it.

On an 8-core machine shared with other work (after: medians of 5 runs, the default
--repeat, the middle of three invocations; before: every prediction under the lock and
every state integrating the radiation pressure from the epoch):

    threads observations parameters   before      after
    1        200         6            22.3 ms      3.7 ms
    1        200         8            28.9 ms      4.8 ms
    1       1000         6            96.0 ms     20.3 ms
    1       1000         8           155.3 ms     36.6 ms
    8        200         6            38.8 ms      2.2 ms
    8        200         8            50.2 ms      2.3 ms
    8       1000         6           138.8 ms      8.5 ms
    8       1000         8           242.8 ms     11.1 ms
"""

import argparse
import math
import statistics
import subprocess
import sys
import time

import orvantis
from orvantis._orvantis.bodies import Observatory, Satellite, Sensor
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState, TopocentricElements
from orvantis._orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.propagation import ForceProperties
from orvantis._orvantis.time import Epoch

SITES = ((39.0, -104.8, 1.9), (35.7, 139.7, 0.1), (-31.9, 115.9, 0.0), (51.5, -0.1, 0.0), (-33.9, 18.4, 0.0),
         (19.8, -155.5, 4.2))
EPOCH = 21448.51782528  # 2008-09-20 12:25:40 UTC


def xp_satellite(mean_anomaly=325.0288, node=247.4627):
    forces = ForceProperties(0.02, 1.0, 0.004, 1.0, 1.0, 0.0, 0.0)
    elements = KeplerianElements(6730.96, 0.0006703, 51.6416, node, 130.5360, mean_anomaly)
    state = KeplerianState(Epoch.from_days_since_1950(EPOCH, TimeSystem.UTC), elements, ReferenceFrame.TEME,
                           KeplerianType.MeanBrouwerXP)
    sat = Satellite()
    sat.force_properties = forces
    sat.keplerian_state = state
    return sat


def observations(truth, count, days=1.5, step_s=5.0):
    """`count` observations spread evenly over the visible ones (elevation above 10 deg)."""
    sites = [Observatory(*s) for s in SITES]
    visible = []
    for k in range(int(days * 86400 / step_s)):
        epoch = Epoch.from_days_since_1950(EPOCH + k * step_s / 86400.0, TimeSystem.UTC)
        r = truth.get_state_at_epoch(epoch).position
        for site in sites:
            o = site.get_state_at_epoch(epoch).position
            d = (r.x - o.x, r.y - o.y, r.z - o.z)
            up = math.sqrt(o.x ** 2 + o.y ** 2 + o.z ** 2)
            if (d[0] * o.x + d[1] * o.y + d[2] * o.z) / up / math.dist(d, (0, 0, 0)) > math.sin(math.radians(10)):
                visible.append((epoch, site, o))
    if len(visible) < count:
        raise SystemExit(f"only {len(visible)} visible observations")
    out = []
    for i in range(count):
        epoch, site, o = visible[i * len(visible) // count]
        topo = site.get_topocentric_to_satellite(epoch, truth, ReferenceFrame.TEME)
        out.append(Observation(Sensor(0.002), epoch, TopocentricElements(topo.right_ascension, topo.declination), o))
    return out


def run(threads, repeat):
    orvantis.set_thread_count(threads)
    truth = xp_satellite()
    prior = xp_satellite(mean_anomaly=325.0888, node=247.4327)
    for count in (200, 1000):
        obs = observations(truth, count)
        for params in (6, 8):
            times, iterations = [], None
            for _ in range(repeat):
                bls = BatchLeastSquares(obs, prior)
                if params == 8:
                    bls.estimate_drag = True
                    bls.estimate_srp = True
                t0 = time.perf_counter()
                bls.solve()
                times.append(time.perf_counter() - t0)
                iterations = bls.iteration_count
                assert bls.converged
            t = statistics.median(times)
            print(f"threads={orvantis.get_thread_count()} observations={count:5d} parameters={params}: "
                  f"solve {t * 1e3:8.2f} ms, {iterations} iterations, {t / iterations * 1e3:7.2f} ms/iteration")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--threads", type=int, default=None)
    ap.add_argument("--repeat", type=int, default=5)
    args = ap.parse_args()
    if args.threads is not None:
        run(args.threads, args.repeat)
        return
    for threads in (1, 8):
        subprocess.run([sys.executable, __file__, "--threads", str(threads), "--repeat", str(args.repeat)],
                       check=True)


if __name__ == "__main__":
    main()
