"""Constellation reports are the same at any pool size and from any number of Python
threads, and the close approaches of the screening agree with python-sgp4.

Oracles: the reports computed in a fresh interpreter with one thread (every record, in
order, as text), or on the calling thread alone; python-sgp4 propagation of the members'
element sets.
"""

import json
import math
import os
import random
import threading
from pathlib import Path

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.catalogs import TLECatalog
from orvantis._orvantis.time import TimeSpan

from test_constellation import DS50_JD, START, epoch, leo_tles

HERE = os.path.dirname(os.path.abspath(__file__))

REPORTS = f"""
    import json, sys
    sys.path.insert(0, {HERE!r})
    import orvantis
    orvantis.set_thread_count(int(sys.argv[1]) if len(sys.argv) > 1 else THREADS)
    from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
    from orvantis._orvantis.time import TimeSpan
    from test_constellation import START, epoch, leo_tles

    c = Constellation()
    tles = leo_tles(300, seed=12)
    for k, t in enumerate(tles):
        s = Satellite.from_tle(t)
        s.id = "obj-%03d" % k  # ids and keys that are the same in every interpreter
        c[s.id] = s
    start, end = epoch(START), epoch(START + 1.0)
    out = {{"keys": c.keys()}}
    out["ca"] = [(x.primary_id, x.secondary_id, repr(x.epoch.days_since_1950), repr(x.distance))
                 for x in c.get_ca_report_vs_many(start, end, 50.0).close_approaches]
    out["prox"] = [(x.primary_id, x.secondary_id, repr(x.minimum_distance), repr(x.maximum_distance))
                   for x in c.get_proximity_report_vs_many(start, epoch(START + 0.05), 1500.0).events]
    target = Satellite.from_tle(tles[0])
    target.id = "target"
    out["one"] = [(x.secondary_id, repr(x.distance))
                  for x in c.get_ca_report_vs_one(target, start, end, 200.0).close_approaches]
    site = Observatory(30.0, 10.0, 0.2)
    out["access"] = [(x.satellite_id, repr(x.start.epoch.days_since_1950), repr(x.end.epoch.days_since_1950))
                     for x in c.get_horizon_access_report(site, start, epoch(START + 0.25), 10.0,
                                                          TimeSpan.from_minutes(4)).accesses]
    print(json.dumps(out))
"""


def test_reports_are_the_same_at_one_and_eight_threads(run_py):
    runs = {n: json.loads(run_py(REPORTS.replace("THREADS", str(n))).stdout) for n in (1, 8)}
    assert runs[1] == runs[8]
    assert all(runs[1][k] for k in ("ca", "prox", "one", "access"))
    # Pair order: (i, j) ascending in member order, the earlier member as primary.
    index = {k: i for i, k in enumerate(runs[1]["keys"])}
    pairs = [(index[p], index[s]) for p, s, _, _ in runs[1]["ca"]]
    assert pairs == sorted(pairs) and all(i < j for i, j in pairs)


def catalog_reports(catalog):
    """Close approaches and accesses of a constellation built from the catalog, as sorted
    records (member order is unspecified)."""
    c = Constellation.from_tle_catalog(catalog)
    start, end = epoch(START), epoch(START + 1.0)
    ca = sorted((x.primary_id, x.secondary_id, x.epoch.days_since_1950, x.distance)
                for x in c.get_ca_report_vs_many(start, end, 10.0).close_approaches)
    access = sorted((x.satellite_id, x.start.epoch.days_since_1950, x.end.epoch.days_since_1950)
                    for x in c.get_horizon_access_report(Observatory(40.0, -105.0, 1.6), start, end, 10.0,
                                                         TimeSpan.from_minutes(20)).accesses)
    return ca, access


def test_screening_from_python_threads_equals_one_thread():
    """Constellations built from one catalog share its element sets' library keys: four
    Python threads screening them at once get what the calling thread gets alone."""
    catalog = TLECatalog.from_tle_file(str(Path(HERE).parents[1] / "examples" / "data" / "catalog.tle"))
    expected = catalog_reports(catalog)
    assert len(expected[0]) > 100 and len(expected[1]) > 100
    for _ in range(3):
        results = [None] * 4

        def work(i):
            results[i] = catalog_reports(catalog)

        threads = [threading.Thread(target=work, args=(i,)) for i in range(len(results))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for ca, access in results:
            assert len(ca) == len(expected[0]) and ca == expected[0]
            assert len(access) == len(expected[1]) and access == expected[1]


def sgp4_position(sat, days):
    whole = math.floor(days)
    err, r, _ = sat.sgp4(DS50_JD + whole, days - whole)
    assert err == 0
    return r


def test_close_approaches_agree_with_python_sgp4():
    """At every reported epoch the python-sgp4 separation of the pair lies within 2 eps of
    the reported distance, eps being the largest position error of the members' 10-minute
    ephemerides against python-sgp4 (measured here at 2000 random epochs)."""
    tles = leo_tles(200, seed=21)
    c = Constellation()
    for t in tles:
        c[t.id] = Satellite.from_tle(t)
    report = c.get_ca_report_vs_many(epoch(START), epoch(START + 1.0), 50.0)
    assert len(report.close_approaches) > 50
    sats = {t.id: Satrec.twoline2rv(*t.lines) for t in tles}
    ephemerides = c.get_ephemeris(epoch(START), epoch(START + 0.99), TimeSpan.from_minutes(10))

    rng = random.Random(3)
    eps = 0.0
    for _ in range(2000):
        key = rng.choice(list(sats))
        days = START + rng.uniform(0.0, 0.99)
        p = ephemerides[key].get_state_at_epoch(epoch(days)).position
        r = sgp4_position(sats[key], days)
        eps = max(eps, math.dist((p.x, p.y, p.z), r))
    assert 0.1 < eps < 20.0  # km: the size of the Hermite error at 10 minutes in LEO

    worst = 0.0
    for ca in report.close_approaches:
        days = ca.epoch.days_since_1950
        d = math.dist(sgp4_position(sats[ca.primary_id], days), sgp4_position(sats[ca.secondary_id], days))
        worst = max(worst, abs(d - ca.distance))
        assert abs(d - ca.distance) <= 2.0 * eps, (ca.primary_id, ca.secondary_id, d, ca.distance)
    print(f"eps {eps:.3f} km, largest |sgp4 - reported| {worst:.3f} km over {len(report.close_approaches)} records")
