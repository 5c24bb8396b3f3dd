"""Screening of a whole constellation over one day with a 10 km threshold, for generated
catalogs, at several pool sizes, and optionally several builds of the package side by side.

    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_constellation_ca.py
    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_constellation_ca.py --sizes 1000 5000 --threads 1 8
    PYTHONPATH=build/pkg /usr/bin/python3 bench/bench_constellation_ca.py --population mixed
    /usr/bin/python3 bench/bench_constellation_ca.py --packages build/pkg ../old/build/pkg --case cached

Each (package, size, threads) run is a fresh interpreter (the pool size is fixed at first
use); `--packages` names the package directories to run, each in turn for every case (by
default the one on PYTHONPATH). The cases (`--case`):
    many:   get_ca_report_vs_many(start, end, 10 km) on a new constellation (it builds every
            member's ephemeris at the 10-minute step, then screens the pairs), timed as
              total:  the report;
              build:  Constellation.cache_ephemeris(start, end, 10 min) on another new
                      constellation of the same element sets: the same ephemeris builds alone;
              screen: total - build;
    cached: the same report after every member cached its ephemeris over the day at 60
            minutes (build: that caching; screen: the report);
    one:    get_ca_report_vs_one of the first member against the others, on a new
            constellation (build: 0, screen: the report), then again after
            cache_ephemeris(start, end, 10 min) of the members (printed as `one-cached`);
    proximity: get_proximity_report_vs_many(start, end, 10 km) on a new constellation.
Each prints the number of records with a digest of the report (ids, epochs and distances in
report order), which must be the same at every pool size.

The catalogs are synthetic, drawn with a fixed seed, their element sets written by the
package's own TLE writer (TLE.from_elements, as examples/data/make_catalog.py does). The
`leo` population (the default; its figures are compared across versions) has today's
spread of LEO orbits:

    share  population               altitude (km)        inclination (deg)       e
    30 %   broadband shells         535-575              53.0, 70.0, 97.6        < 2e-4
    25 %   sun-synchronous          500-800              from the J2 node rate   < 1e-3
    20 %   debris families          650-1050 (apsides)   74, 82.9, 86.4, 98.8,   < 0.02
                                                         102, all +-0.3
    10 %   station region           350-450              51.6                    < 1e-3
    15 %   other LEO                perigee 300-1500     0-110                   < 0.05

The `mixed` population draws 10 % of its objects from the eccentric classes (perigee and
apogee altitudes in km, argument of perigee in deg) and the rest from the LEO mix above:

    share of the 10 %   class      perigee     apogee           inclination   e           perigee arg.
    55 %                GTO        200-700     35,000-36,500    0-30          0.71-0.73   any
    30 %                Molniya    400-1000    12 h period      63.4          0.72-0.75   270 +- 10
    5 %                 Tundra     24 h period, e 0.25-0.30     63.4          0.25-0.30   270 +- 5
    10 %                HEO        2000-12000  e 0.8-0.9        0-90          0.80-0.90   any

B* of an eccentric object follows its perigee altitude as for the LEO ones.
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

MU = 398600.8  # km^3/s^2 (WGS-72)
EARTH_RADIUS = 6378.135  # km (WGS-72)
J2 = 0.001082616
SUN_NODE_RATE = 360.0 / 365.2421897  # deg/day
START_ISO = "2024-03-01T00:00:00"


def sun_synchronous_inclination(a, e):
    n = math.degrees(math.sqrt(MU / a**3)) * 86400.0
    p = a * (1.0 - e * e)
    return math.degrees(math.acos(-SUN_NODE_RATE / (1.5 * n * J2 * (EARTH_RADIUS / p) ** 2)))


def draw_orbit(rng):
    """(a km, e, i deg) of one object of the LEO mix above."""
    u = rng.random()
    if u < 0.30:
        i = rng.choice([53.0, 70.0, 97.6]) + rng.gauss(0.0, 0.02)
        return EARTH_RADIUS + rng.uniform(535.0, 575.0), rng.uniform(0.5e-4, 2e-4), i
    if u < 0.55:
        a, e = EARTH_RADIUS + rng.uniform(500.0, 800.0), rng.uniform(1e-4, 1e-3)
        return a, e, sun_synchronous_inclination(a, e) + rng.gauss(0.0, 0.05)
    if u < 0.75:
        i = rng.choice([74.0, 82.9, 86.4, 98.8, 102.0]) + rng.gauss(0.0, 0.3)
        perigee = rng.uniform(650.0, 950.0)
        apogee = rng.uniform(perigee, min(perigee + 300.0, 1050.0))
        a = EARTH_RADIUS + 0.5 * (perigee + apogee)
        return a, (apogee - perigee) / (2.0 * a), i
    if u < 0.85:
        return EARTH_RADIUS + rng.uniform(350.0, 450.0), rng.uniform(1e-4, 1e-3), 51.6 + rng.gauss(0.0, 0.05)
    perigee = rng.uniform(300.0, 1500.0)
    e = rng.uniform(0.0, 0.05)
    a = (EARTH_RADIUS + perigee) / (1.0 - e)
    return a, e, rng.uniform(0.0, 110.0)


ECCENTRIC_SHARE = 0.10  # of the mixed population


def semi_major_axis(period_hours):
    """Semi-major axis (km) of a two-body orbit of the given period."""
    n = 2.0 * math.pi / (period_hours * 3600.0)
    return (MU / n**2) ** (1.0 / 3.0)


def draw_eccentric(rng):
    """(a km, e, i deg, argument of perigee deg) of one object of the eccentric classes above."""
    u = rng.random()
    if u < 0.55:  # GTO rocket bodies and debris
        r_p = EARTH_RADIUS + rng.uniform(200.0, 700.0)
        r_a = EARTH_RADIUS + rng.uniform(35000.0, 36500.0)
        i = rng.choice([rng.uniform(3.0, 7.0), rng.uniform(18.0, 28.5), rng.uniform(0.0, 30.0)])
        return 0.5 * (r_p + r_a), (r_a - r_p) / (r_a + r_p), i, rng.uniform(0.0, 360.0)
    if u < 0.85:  # Molniya
        a = semi_major_axis(11.967)
        return a, 1.0 - (EARTH_RADIUS + rng.uniform(400.0, 1000.0)) / a, 63.4 + rng.gauss(0.0, 0.5), \
            270.0 + rng.uniform(-10.0, 10.0)
    if u < 0.90:  # Tundra
        return semi_major_axis(23.934), rng.uniform(0.25, 0.30), 63.4 + rng.gauss(0.0, 0.3), \
            270.0 + rng.uniform(-5.0, 5.0)
    e = rng.uniform(0.8, 0.9)  # HEO science
    return (EARTH_RADIUS + rng.uniform(2000.0, 12000.0)) / (1.0 - e), e, rng.uniform(0.0, 90.0), \
        rng.uniform(0.0, 360.0)


def make_tles(n, seed=20240301, population="leo"):
    from orvantis import elements, enums, propagation, time as otime

    rng = random.Random(seed)
    start = otime.Epoch.from_iso(START_ISO, enums.TimeSystem.UTC).days_since_1950
    tles = []
    for k in range(n):
        perigee = None
        if population == "mixed" and rng.random() < ECCENTRIC_SHARE:
            a, e, i, perigee = draw_eccentric(rng)
        else:
            a, e, i = draw_orbit(rng)
        altitude = a * (1.0 - e) - EARTH_RADIUS
        b_star = rng.uniform(0.5, 3.0) * 1e-4 * max(math.exp(-(altitude - 400.0) / 120.0) * 4.0, 0.2)
        epoch = round(start - rng.uniform(0.05, 1.5), 8)
        node, argument, anomaly = rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 360)
        state = elements.KeplerianState(
            otime.Epoch.from_days_since_1950(epoch, enums.TimeSystem.UTC),
            elements.KeplerianElements(a, e, i, node, argument if perigee is None else perigee, anomaly),
            enums.ReferenceFrame.TEME,
            enums.KeplerianType.MeanKozaiGP,
        )
        force = propagation.ForceProperties(0.0, 1.0, b_star * 12.741621, 1.0, 1.0, 1e-6, 0.0)
        tles.append(elements.TLE.from_elements(state, norad_id=10000 + k, name=f"OBJECT {k}", force_properties=force))
    return tles


def digest_of(records):
    digest = hashlib.sha256()
    for line in records:
        digest.update((line + "\n").encode())
    return digest.hexdigest()[:16]


def ca_lines(report):
    return [f"{ca.primary_id} {ca.secondary_id} {ca.epoch.days_since_1950!r} {ca.distance!r}"
            for ca in report.close_approaches]


def run_one(size, threads, threshold, population, case):
    """One measurement in this interpreter; prints JSON lines, one per timed report."""
    import orvantis
    from orvantis import bodies, enums, time as otime

    orvantis.set_thread_count(threads)
    tles = make_tles(size, population=population)
    start = otime.Epoch.from_iso(START_ISO, enums.TimeSystem.UTC)
    end = start + otime.TimeSpan.from_days(1.0)
    ten = otime.TimeSpan.from_minutes(10.0)

    def constellation():
        c = bodies.Constellation()
        for tle in tles:
            c[tle.id] = bodies.Satellite.from_tle(tle)
        return c

    def emit(name, build, screen, lines):
        print(json.dumps({"case": name, "size": size, "threads": threads, "build": build, "screen": screen,
                          "found": len(lines), "digest": digest_of(lines)}))

    warm = constellation()  # starts the pool
    warm.get_states_at_epoch(start)
    if case == "many":
        first = constellation()
        t0 = time.perf_counter()
        first.cache_ephemeris(start, end, ten)
        t1 = time.perf_counter()
        second = constellation()
        t2 = time.perf_counter()
        report = second.get_ca_report_vs_many(start, end, threshold)
        t3 = time.perf_counter()
        emit(case, t1 - t0, (t3 - t2) - (t1 - t0), ca_lines(report))
    elif case == "cached":
        c = constellation()
        t0 = time.perf_counter()
        c.cache_ephemeris(start, end, otime.TimeSpan.from_minutes(60.0))
        t1 = time.perf_counter()
        report = c.get_ca_report_vs_many(start, end, threshold)
        t2 = time.perf_counter()
        emit(case, t1 - t0, t2 - t1, ca_lines(report))
    elif case == "one":
        target = bodies.Satellite.from_tle(tles[0])
        c = constellation()
        t0 = time.perf_counter()
        report = c.get_ca_report_vs_one(target, start, end, threshold)
        t1 = time.perf_counter()
        emit("one", 0.0, t1 - t0, ca_lines(report))
        c = constellation()
        c.cache_ephemeris(start, end, ten)
        target = bodies.Satellite.from_tle(tles[0])
        target.get_ephemeris(start, end, ten)
        t0 = time.perf_counter()
        report = c.get_ca_report_vs_one(target, start, end, threshold)
        t1 = time.perf_counter()
        emit("one-cached", 0.0, t1 - t0, ca_lines(report))
    elif case == "proximity":
        c = constellation()
        t0 = time.perf_counter()
        report = c.get_proximity_report_vs_many(start, end, threshold)
        t1 = time.perf_counter()
        emit(case, 0.0, t1 - t0, [f"{e.primary_id} {e.secondary_id} {e.minimum_distance!r} {e.maximum_distance!r}"
                                   for e in report.events])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 5000])
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 8])
    parser.add_argument("--threshold", type=float, default=10.0, help="km")
    parser.add_argument("--repeat", type=int, default=3, help="runs per case; the best is shown")
    parser.add_argument("--population", choices=["leo", "mixed"], default="leo",
                        help="the LEO mix, or 10 %% eccentric objects in it")
    parser.add_argument("--case", choices=["many", "cached", "one", "proximity"], nargs="+", default=["many"])
    parser.add_argument("--packages", nargs="+", default=None,
                        help="package directories to run side by side (default: the one on PYTHONPATH)")
    parser.add_argument("--one", nargs=2, type=int, metavar=("SIZE", "THREADS"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.one:
        for case in args.case:
            run_one(args.one[0], args.one[1], args.threshold, args.population, case)
        return

    env = dict(os.environ)
    env.pop("RAYON_NUM_THREADS", None)
    env.pop("RAYON_RS_NUM_CPUS", None)
    packages = args.packages or [env.get("PYTHONPATH", "")]
    print(f"{args.population} population, one day, {args.threshold:g} km, best of {args.repeat} runs")
    print(f"{'case':>10} {'package':>24} {'objects':>8} {'threads':>7} {'build s':>8} {'screen s':>9} "
          f"{'total s':>8} {'found':>6}  digest")
    for case in args.case:
        for size in args.sizes:
            for threads in args.threads:
                for package in packages:
                    runs = []
                    for _ in range(args.repeat):
                        env["PYTHONPATH"] = os.path.abspath(package) if package else ""
                        out = subprocess.run([sys.executable, __file__, "--one", str(size), str(threads),
                                              "--threshold", str(args.threshold), "--population", args.population,
                                              "--case", case],
                                             env=env, check=True, capture_output=True, text=True).stdout
                        runs.append([json.loads(line) for line in out.strip().splitlines() if line.startswith("{")])
                    for k in range(len(runs[0])):
                        rows = [r[k] for r in runs]
                        best = min(rows, key=lambda r: r["build"] + r["screen"])
                        if len({r["digest"] for r in rows}) != 1:
                            raise SystemExit(f"reports differ between runs: {best['case']}, {size} objects, "
                                             f"{threads} threads, {package}")
                        total = best["build"] + best["screen"]
                        label = package[-24:] if package else "(PYTHONPATH)"
                        print(f"{best['case']:>10} {label:>24} {size:>8} {threads:>7} {best['build']:>8.3f} "
                              f"{best['screen']:>9.3f} {total:>8.3f} {best['found']:>6}  {best['digest']}",
                              flush=True)


if __name__ == "__main__":
    main()
