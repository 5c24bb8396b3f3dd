"""ObservationCollection.get_list over many observations whose keys are hard to tell apart:
its time should grow as n (or n log n), whatever the keys.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_grouping.py [--sizes 8000 16000 ...]
    /usr/bin/python3 bench/bench_grouping.py --packages build/pkg ../old/build/pkg

For each size n (default 8k to 128k) and each case, n observations are made (untimed), then
get_list is timed (best of --repeat):
  print-alike  every observation its own epoch, 1e-11 day apart, so that thousands share
               one millisecond text: n collections;
  frames       observations of 20 objects per frame from 4 sensors: n / 20 collections;
  one-key      all at one epoch, one sensor, one site: one collection of n.
The last column is the time per observation, which stays flat when the grouping is linear.
Each package runs in a fresh interpreter.
"""

import argparse
import os
import subprocess
import sys
import time

EPOCH = 27089.5
SITE = (-2500.0, 4500.0, 3600.0)


def run_one(sizes, repeat):
    from orvantis.bodies import Sensor
    from orvantis.elements import CartesianVector, TopocentricElements
    from orvantis.enums import TimeSystem
    from orvantis.estimation import Observation, ObservationCollection
    from orvantis.time import Epoch

    sensors = []
    for k in range(4):
        s = Sensor(0.002)
        s.id = str(100 + k)
        sensors.append(s)
    site = CartesianVector(*SITE)
    epochs = {}

    def observation(day, sensor, i):
        if day not in epochs:
            epochs[day] = Epoch.from_days_since_1950(day, TimeSystem.UTC)
        return Observation(sensor, epochs[day], TopocentricElements((i * 0.37) % 360.0, 20.0), site)

    cases = {
        "print-alike": lambda i: (EPOCH + i * 1e-11, sensors[0]),
        "frames": lambda i: (EPOCH + (i // 80) * 1e-3, sensors[(i // 20) % 4]),
        "one-key": lambda i: (EPOCH, sensors[0]),
    }
    for name, key in cases.items():
        for n in sizes:
            epochs.clear()
            obs = [observation(*key(i), i) for i in range(n)]
            best = float("inf")
            for _ in range(repeat):
                t0 = time.perf_counter()
                collections = ObservationCollection.get_list(obs)
                best = min(best, time.perf_counter() - t0)
            print(f"{name:12s} n={n:7d} collections={len(collections):7d} "
                  f"{best:8.3f} s {1e6 * best / n:7.2f} us/obs", flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--sizes", type=int, nargs="+", default=[8000, 16000, 32000, 64000, 128000])
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--packages", nargs="+", default=None)
    p.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    a = p.parse_args()
    if a.child or not a.packages:
        run_one(a.sizes, a.repeat)
        return
    for package in a.packages:
        print(f"== {package}", flush=True)
        env = dict(os.environ, PYTHONPATH=os.path.abspath(package))
        subprocess.run([sys.executable, __file__, "--child", "--repeat", str(a.repeat), "--sizes",
                        *map(str, a.sizes)], env=env, check=True)


if __name__ == "__main__":
    main()
