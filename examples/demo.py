"""Orvantis demo: screen a TLE catalog for close approaches, list passes over a ground site
and fit a best TLE to one object's history.

    make demo                         # the shipped sample catalog
    make demo ARGS="--help"           # options
    PYTHONPATH=build/pkg /usr/bin/python3 examples/demo.py --catalog my.tle --hours 12 --threshold 5
"""

import argparse
import os
import sys
import time

import orvantis
from orvantis._orvantis.bodies import Constellation, Observatory, Satellite, Sensor
from orvantis._orvantis.catalogs import TLECatalog
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CATALOG = os.path.join(HERE, "data", "catalog.tle")


class Step:
    """Prints a progress line when a long step starts and the time it took when it ends."""

    def __init__(self, text):
        self.text = text

    def __enter__(self):
        print(f"... {self.text}", flush=True)
        self.t0 = time.perf_counter()
        return self

    def __exit__(self, *exc):
        print(f"    done in {time.perf_counter() - self.t0:.2f} s", flush=True)
        return False


def parse_args(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--catalog", default=DEFAULT_CATALOG, help="TLE file (2-line or 3-line groups)")
    ap.add_argument("--start", default="2024-03-01T00:00:00", help="start of the span, ISO UTC")
    ap.add_argument("--hours", type=float, default=24.0, help="length of the span in hours")
    ap.add_argument("--threshold", type=float, default=10.0, help="close-approach threshold, km")
    ap.add_argument("--top", type=int, default=15, help="how many close approaches to print")
    ap.add_argument("--site", default="38.8,-104.5,1.9",
                    help="ground site for passes: latitude,longitude (deg),altitude (km)")
    ap.add_argument("--passes-of", type=int, default=3, help="how many satellites to list passes for")
    ap.add_argument("--min-elevation", type=float, default=10.0, help="minimum pass elevation, deg")
    args = ap.parse_args(argv)
    if args.hours <= 0 or args.threshold <= 0:
        ap.error("--hours and --threshold must be positive")
    return args


def name_of(catalog, satellite_id):
    """Name and catalog number: the pieces of one break-up share a name, and names are not cut."""
    tle = catalog.get(satellite_id)
    if tle is None:
        return satellite_id
    return f"{tle.name} #{tle.norad_id}" if tle.name else f"#{tle.norad_id}"


def screen(catalog, start, end, threshold, top):
    """Close approaches of every pair of the catalog over the span."""
    with Step(f"screening {catalog.count} objects for approaches under {threshold:g} km"):
        constellation = Constellation.from_tle_catalog(catalog)
        report = constellation.get_ca_report_vs_many(start, end, threshold)
    approaches = sorted(report.close_approaches, key=lambda ca: ca.distance)
    print(f"{len(approaches)} close approaches under {threshold:g} km; the closest:")
    print(f"  {'time (UTC)':23}  {'distance km':>11}  {'primary':33}  secondary")
    for ca in approaches[:top]:
        print(f"  {ca.epoch.to_iso():23}  {ca.distance:11.3f}  {name_of(catalog, ca.primary_id):33}  "
              f"{name_of(catalog, ca.secondary_id)}")


def passes(catalog, start, end, site, count, min_elevation):
    """Passes of the first few low orbiters over the site."""
    lat, lon, alt = site
    observatory = Observatory(lat, lon, alt)
    observatory.add_sensor(Sensor(0.002))
    tles = sorted((catalog.get(key) for key in catalog.keys()), key=lambda t: t.norad_id)
    chosen = [t for t in tles if t.periapsis < 8000.0][:count]
    for tle in chosen:
        satellite = Satellite.from_tle(tle)
        with Step(f"passes of {name_of(catalog, tle.id)} over ({lat:g}, {lon:g})"):
            report = satellite.get_observatory_access_report(
                [observatory], start, end, min_elevation, TimeSpan.from_minutes(1.0))
        accesses = report.accesses if report is not None else []
        print(f"  {len(accesses)} passes above {min_elevation:g} deg")
        for access in accesses:
            rise, fall = access.start, access.end
            minutes = (fall.epoch - rise.epoch).in_minutes()
            print(f"    {rise.epoch.to_iso()}  to  {fall.epoch.to_iso()}  ({minutes:5.1f} min)")


def fit(catalog):
    """A best TLE fitted to one object's history (re-epoched element sets over a week)."""
    tles = sorted((catalog.get(key) for key in catalog.keys()), key=lambda t: t.norad_id)
    base = next(t for t in tles if t.periapsis < 8000.0)
    history = TLECatalog()
    satellite = Satellite.from_tle(base)
    for day in range(7):
        when = base.epoch - TimeSpan.from_days(day)
        moved = Satellite.from_tle(base)
        moved.step_to_epoch(when)
        history.add(TLE.from_lines(*moved.to_tle().lines))  # a fresh id for each element set
    with Step(f"fitting one TLE to {history.count} element sets of {name_of(catalog, base.id)}"):
        best = history.fit_best_tle()
    line_1, line_2 = best.lines
    print(f"  {line_1}\n  {line_2}")
    errors = []
    for hours in range(0, 24 * 7, 6):
        when = base.epoch - TimeSpan.from_hours(hours)
        a = best.get_state_at_epoch(when).position
        b = satellite.get_state_at_epoch(when).position
        errors.append(a.distance(b))
    print(f"  position difference over the week: max {max(errors):.3f} km")


def main(argv=None):
    args = parse_args(argv)
    print(f"orvantis demo: {orvantis.get_thread_count()} threads")
    start = Epoch.from_iso(args.start, TimeSystem.UTC)
    end = start + TimeSpan.from_hours(args.hours)
    site = tuple(float(x) for x in args.site.split(","))
    with Step(f"loading {args.catalog}"):
        catalog = TLECatalog.from_tle_file(args.catalog)
    print(f"  {catalog.count} element sets")

    for title, run in (
        ("close approaches", lambda: screen(catalog, start, end, args.threshold, args.top)),
        ("passes", lambda: passes(catalog, start, end, site, args.passes_of, args.min_elevation)),
        ("best TLE", lambda: fit(catalog)),
    ):
        print(f"\n== {title} ==")
        run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
