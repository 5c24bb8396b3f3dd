"""Association of many observation collections with a constellation whose members cache
their ephemerides: Constellation.get_association_reports over the shipped sample catalog.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_association.py
    /usr/bin/python3 bench/bench_association.py --packages build/pkg ../old/build/pkg --threads 1 8

Each (package, threads) run is a fresh interpreter (the pool size is fixed at first use);
`--packages` names the package directories to run side by side (by default the one on
PYTHONPATH). A run
  1. loads examples/data/catalog.tle into a constellation and caches every member's
     ephemeris over 2024-03-01 00:00 UTC plus one day at 10 minutes (untimed);
  2. makes `--collections` collections (default 300), drawn with a fixed seed: one of four
     ground sites and one minute of the day, and observations of up to four objects that
     stand above 20 deg there, each direction from python3-sgp4 tilted by a few km, one in
     five filed under its object's key;
  3. times get_association_reports(collections) (best of `--repeat` calls) and prints the
     number of associations, how many of the observations went to the object they were made
     of ("own", of all observations), and a digest of the reports (ids, confidences and residual
     ranges to 1 mm), which must be the same at every pool size and in every package of
     the same results.
"""

import argparse
import hashlib
import json
import math
import os
import random
import subprocess
import sys
import time
from pathlib import Path

CATALOG = Path(__file__).resolve().parents[1] / "examples" / "data" / "catalog.tle"
DS50_JD = 2433281.5
START = 27089.0  # 2024-03-01 00:00 UTC, days since 1950
SITES = [(38.8, -104.5, 1.9), (30.6, -86.2, 0.04), (-20.0, 57.5, 0.1), (51.0, 0.0, 0.05)]


def read_catalog():
    lines = [line for line in CATALOG.read_text().split("\n") if line.strip()]
    return [(lines[k], lines[k + 1]) for k in range(len(lines) - 1)
            if lines[k].startswith("1 ") and lines[k + 1].startswith("2 ")]


def run_one(threads, count, repeat):
    import orvantis
    from orvantis.bodies import Constellation, Observatory, Satellite, Sensor
    from orvantis.elements import TLE, CartesianVector, TopocentricElements
    from orvantis.enums import TimeSystem
    from orvantis.estimation import Observation, ObservationCollection
    from orvantis.time import Epoch, TimeSpan
    from sgp4.api import Satrec

    orvantis.set_thread_count(threads)
    rows = read_catalog()
    tles = [TLE.from_lines(l1, l2) for l1, l2 in rows]
    sats = [Satrec.twoline2rv(l1, l2) for l1, l2 in rows]
    c = Constellation()
    for tle in tles:
        c[tle.id] = Satellite.from_tle(tle)
    start = Epoch.from_days_since_1950(START, TimeSystem.UTC)
    c.cache_ephemeris(start, start + TimeSpan.from_days(1.0), TimeSpan.from_minutes(10.0))

    rng = random.Random(20240301)
    sensor = Sensor(0.002)
    sites = [Observatory(*s) for s in SITES]
    collections = []
    made_of = {}  # observation id -> id of the object it was made of
    while len(collections) < count:
        site = rng.choice(sites)
        t = START + rng.randrange(1440) / 1440.0
        epoch = Epoch.from_days_since_1950(t, TimeSystem.UTC)
        s = site.get_state_at_epoch(epoch).position
        r_site = math.sqrt(s.x ** 2 + s.y ** 2 + s.z ** 2)
        seen = []
        for k in rng.sample(range(len(rows)), 400):
            e, r, _ = sats[k].sgp4(DS50_JD + math.floor(t), t - math.floor(t))
            if e != 0:
                continue
            los = (r[0] - s.x, r[1] - s.y, r[2] - s.z)
            n = math.sqrt(sum(x * x for x in los))
            if (los[0] * s.x + los[1] * s.y + los[2] * s.z) / (n * r_site) > math.sin(math.radians(20.0)):
                seen.append((k, los, n))
            if len(seen) == 4:
                break
        if not seen:
            continue
        observations = []
        for k, los, n in seen:
            tilt = rng.uniform(-3.0, 3.0) / n  # a few km across the line of sight
            ra = math.degrees(math.atan2(los[1], los[0])) + math.degrees(tilt)
            dec = math.degrees(math.asin(los[2] / n))
            o = Observation(sensor, epoch, TopocentricElements(ra, dec), CartesianVector(s.x, s.y, s.z))
            if rng.random() < 0.2:
                o.observed_satellite_id = tles[k].id
            made_of[o.id] = tles[k].id
            observations.append(o)
        collections.append(ObservationCollection(observations))

    best = None
    for _ in range(repeat):
        t0 = time.perf_counter()
        reports = c.get_association_reports(collections)
        elapsed = time.perf_counter() - t0
        best = elapsed if best is None else min(best, elapsed)
    index = {tle.id: k for k, tle in enumerate(tles)}
    observation_index = {}
    for i, col in enumerate(collections):
        for j, o in enumerate(col.observations):
            observation_index[o.id] = (i, j)
    digest = hashlib.sha256()
    found = own = 0
    for r in reports:
        for a in r.associations:
            found += 1
            own += made_of[a.observation_id] == a.satellite_id
            digest.update(f"{observation_index[a.observation_id]} {index[a.satellite_id]} {a.confidence} "
                          f"{a.residual.range:.6f}\n".encode())
    print(json.dumps({"threads": threads, "seconds": best, "collections": len(collections), "found": found,
                      "own": own, "observations": len(made_of), "digest": digest.hexdigest()[:16]}))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 8])
    parser.add_argument("--collections", type=int, default=300)
    parser.add_argument("--repeat", type=int, default=5, help="calls per run; the best is shown")
    parser.add_argument("--packages", nargs="+", default=None)
    parser.add_argument("--one", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.one:
        run_one(args.one, args.collections, args.repeat)
        return
    env = dict(os.environ)
    env.pop("RAYON_NUM_THREADS", None)
    env.pop("RAYON_RS_NUM_CPUS", None)
    packages = args.packages or [env.get("PYTHONPATH", "")]
    print(f"get_association_reports, sample catalog cached at 10 minutes, {args.collections} collections")
    print(f"{'package':>24} {'threads':>7} {'seconds':>8} {'found':>6} {'own':>11}  digest")
    for threads in args.threads:
        for package in packages:
            env["PYTHONPATH"] = os.path.abspath(package) if package else ""
            out = subprocess.run([sys.executable, __file__, "--one", str(threads), "--collections",
                                  str(args.collections), "--repeat", str(args.repeat)],
                                 env=env, check=True, capture_output=True, text=True).stdout
            r = json.loads(out.strip().splitlines()[-1])
            label = package[-24:] if package else "(PYTHONPATH)"
            own = f"{r['own']}/{r['observations']}"
            print(f"{label:>24} {threads:>7} {r['seconds']:>8.4f} {r['found']:>6} {own:>11}  {r['digest']}", flush=True)


if __name__ == "__main__":
    main()
