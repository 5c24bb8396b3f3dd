"""Batch propagation throughput: TLE.propagate_batch of N LEO TLEs x M one-minute epochs.

Run one process per thread count (the pool size is fixed at first use):

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_propagate_batch.py --threads 1
    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_propagate_batch.py --threads 8

Prints the end-to-end time of the call (propagation on the pool and building the Python
result objects) as states per second, the best and the median of --repeat runs, and the
time to release the result. The core alone is measured by bench_core_propagate_batch
(bench/bench_core_propagate_batch.cpp).
"""

import argparse
import gc
import random
import statistics
import time

import orvantis
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan


def checksum(line):
    return str(sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line[:68]) % 10)


def make_tles(n, seed=1):
    rng = random.Random(seed)
    tles = []
    for k in range(n):
        incl = rng.choice([51.6, 53.0, 70.0, 86.4, 97.6, 98.7]) + rng.uniform(-0.5, 0.5)
        mm = rng.uniform(14.0, 15.6)
        ecc = rng.uniform(0.0001, 0.02)
        l1 = f"1 {10000 + k:05d}U 24001A   24060.50000000  .00001000  00000-0  10000-3 0  999"
        l2 = f"2 {10000 + k:05d} {incl:8.4f} {rng.uniform(0, 360):8.4f} {int(ecc * 1e7):07d} {rng.uniform(0, 360):8.4f} {rng.uniform(0, 360):8.4f} {mm:11.8f}    1"
        tles.append(TLE.from_lines(l1 + checksum(l1), l2 + checksum(l2)))
    return tles


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--threads", type=int, default=0, help="pool size (0: default)")
    ap.add_argument("--tles", type=int, default=1000)
    ap.add_argument("--epochs", type=int, default=1440)
    ap.add_argument("--repeat", type=int, default=5)
    args = ap.parse_args()
    orvantis.set_thread_count(args.threads)
    tles = make_tles(args.tles)
    start = Epoch.from_iso("2024-03-01T00:00:00", TimeSystem.UTC)
    epochs = [start + TimeSpan.from_minutes(i) for i in range(args.epochs)]
    n = len(tles) * len(epochs)
    TLE.propagate_batch(tles[:10], epochs[:10])  # warm the pool
    calls, releases = [], []
    for _ in range(args.repeat):
        gc.collect()
        t0 = time.perf_counter()
        rows = TLE.propagate_batch(tles, epochs)
        t1 = time.perf_counter()
        assert len(rows) == len(tles) and len(rows[0]) == len(epochs)
        del rows
        t2 = time.perf_counter()
        calls.append(t1 - t0)
        releases.append(t2 - t1)
    best, median = min(calls), statistics.median(calls)
    print(f"threads={orvantis.get_thread_count()} tles={len(tles)} epochs={len(epochs)} states={n}")
    print(f"end to end: best {best:.3f} s ({n / best / 1e6:.2f} M states/s), "
          f"median {median:.3f} s ({n / median / 1e6:.2f} M states/s); "
          f"releasing the result: {statistics.median(releases):.3f} s")


if __name__ == "__main__":
    main()
