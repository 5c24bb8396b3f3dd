"""Orvantis demo: screen a TLE catalog for close approaches, list passes over a ground site
and fit a best TLE to one object's history.

    make demo                         # the shipped sample catalog
    make demo ARGS="--help"           # options
    PYTHONPATH=build/pkg /usr/bin/python3 examples/demo.py --catalog my.tle --hours 12 --threshold 5

Every option is checked, and the catalog read, before any work starts: a bad option or an
unreadable catalog ends the demo with exit status 2, writing the usage lines and then one
line "demo.py: error: ..." on standard error. A section with nothing to show says why in one
line.
"""

import argparse
import math
import re
import sys
import time
from datetime import datetime
from pathlib import Path

import orvantis
from orvantis.bodies import Constellation, Observatory, Satellite, Sensor
from orvantis.catalogs import TLECatalog
from orvantis.elements import TLE
from orvantis.enums import TimeSystem
from orvantis.time import Epoch, TimeSpan

DEFAULT_CATALOG = str(Path(__file__).resolve().parent / "data" / "catalog.tle")

LOW_ORBIT_PERIAPSIS_KM = 8000.0  # perigee radius below which an orbit counts as low
MAX_HOURS = 168.0  # one week: every object keeps a 10-minute ephemeris of the span
MAX_THRESHOLD_KM = 100.0
MAX_SITE_ALTITUDE_KM = 100.0
FIRST_YEAR, LAST_YEAR = 1957, 2056  # the years an element set's lines can carry
HISTORY_DAYS = 7  # element sets in the fitted history, one a day

# What Epoch.from_iso reads, written out strictly: date 'T' time, an optional 'Z'.
ISO_UTC = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2}(?:\.[0-9]+)?)Z?")


class Step:
    """Prints a progress line when a long step starts and the time it took when it ends (or
    stopped, on an exception)."""

    def __init__(self, text):
        self.text = text

    def __enter__(self):
        print(f"... {self.text}", flush=True)
        self.t0 = time.perf_counter()
        return self

    def __exit__(self, kind, *exc):
        print(f"    {'done' if kind is None else 'stopped'} in {time.perf_counter() - self.t0:.2f} s", flush=True)
        return False


# Option readers: each returns the value or raises ArgumentTypeError, which argparse reports
# as "argument --name: ..." with exit status 2.

def iso_start(text):
    """An ISO UTC text such as 2024-03-01T00:00:00 (seconds may carry a fraction, a final Z is
    allowed) naming a real calendar time from 1957 to 2056; returns the `Epoch`."""
    match = ISO_UTC.fullmatch(text)
    if match is None:
        raise argparse.ArgumentTypeError(f"'{text}' is not an ISO UTC time such as 2024-03-01T00:00:00")
    year, month, day, hour, minute = (int(g) for g in match.groups()[:5])
    if not FIRST_YEAR <= year <= LAST_YEAR:
        raise argparse.ArgumentTypeError(f"'{text}': the year must lie from {FIRST_YEAR} to {LAST_YEAR}")
    try:
        datetime(year, month, day, hour, minute, int(float(match.group(6))))
    except ValueError as exc:
        raise argparse.ArgumentTypeError(f"'{text}' is not a calendar time ({exc})") from None
    return Epoch.from_iso(text, TimeSystem.UTC)


def number(text, what=""):
    """A finite float; `what` names the value in the message."""
    label = f"{what} '{text}'" if what else f"'{text}'"
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{label} is not a number") from None
    if not math.isfinite(value):
        raise argparse.ArgumentTypeError(f"{label} is not a finite number")
    return value


def bounded(low, high, low_open=False, unit=""):
    """A reader of finite numbers from low to high (low excluded when low_open)."""

    def read(text):
        value = number(text)
        if value < low or value > high or (low_open and value == low):
            lower = f"be above {low:g} and at most" if low_open else f"lie from {low:g} to"
            raise argparse.ArgumentTypeError(f"'{text}' must {lower} {high:g}{unit}")
        return value

    return read


def count(text):
    """A whole number from 0 on."""
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a whole number") from None
    if value < 0:
        raise argparse.ArgumentTypeError(f"'{text}' must be 0 or more")
    return value


def site(text):
    """latitude,longitude,altitude: degrees -90 to 90, degrees -180 to 360, km -1 to 100."""
    parts = text.split(",")
    if len(parts) != 3:
        raise argparse.ArgumentTypeError(f"'{text}' is not three numbers latitude,longitude,altitude")
    lat, lon, alt = (number(p.strip(), name) for p, name in zip(parts, ("latitude", "longitude", "altitude")))
    if not -90.0 <= lat <= 90.0:
        raise argparse.ArgumentTypeError(f"latitude {lat:g} must lie from -90 to 90 deg")
    if not -180.0 <= lon <= 360.0:
        raise argparse.ArgumentTypeError(f"longitude {lon:g} must lie from -180 to 360 deg")
    if not -1.0 <= alt <= MAX_SITE_ALTITUDE_KM:
        raise argparse.ArgumentTypeError(f"altitude {alt:g} must lie from -1 to {MAX_SITE_ALTITUDE_KM:g} km")
    return lat, lon, alt


def parse_args(argv):
    """The options, checked, with the catalog read (`args.tles`); any fault exits with status 2."""
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--catalog", default=DEFAULT_CATALOG,
                    help="TLE file of 2-line or 3-line groups (default: the shipped sample catalog)")
    ap.add_argument("--start", type=iso_start, default="2024-03-01T00:00:00",
                    help=f"start of the span, ISO UTC YYYY-MM-DDThh:mm:ss[.s][Z] in {FIRST_YEAR} to {LAST_YEAR} "
                         "(default: %(default)s)")
    ap.add_argument("--hours", type=bounded(0.0, MAX_HOURS, low_open=True, unit=" h"), default=24.0,
                    help=f"length of the span in hours, above 0 and at most {MAX_HOURS:g} (default: %(default)s)")
    ap.add_argument("--threshold", type=bounded(0.0, MAX_THRESHOLD_KM, low_open=True, unit=" km"), default=10.0,
                    help=f"close-approach threshold in km, above 0 and at most {MAX_THRESHOLD_KM:g} "
                         "(default: %(default)s)")
    ap.add_argument("--top", type=count, default=15,
                    help="how many close approaches to print, 0 or more (default: %(default)s)")
    ap.add_argument("--site", type=site, default="38.8,-104.5,1.9",
                    help="ground site for passes: latitude (deg, -90 to 90),longitude (deg, -180 to 360),"
                         f"altitude (km, -1 to {MAX_SITE_ALTITUDE_KM:g}); write --site=-33.9,18.5,0 when it "
                         "begins with a minus sign (default: %(default)s)")
    ap.add_argument("--passes-of", type=count, default=3,
                    help="how many low orbiters to list passes for, 0 or more (default: %(default)s)")
    ap.add_argument("--min-elevation", type=bounded(-90.0, 90.0, unit=" deg"), default=10.0,
                    help="minimum pass elevation in deg, -90 to 90 (default: %(default)s)")
    args = ap.parse_args(argv)
    try:
        args.tles = TLECatalog.from_tle_file(args.catalog)
    except ValueError as exc:
        ap.error(f"argument --catalog: {' '.join(str(exc).splitlines())}")
    return args


def name_of(catalog, satellite_id):
    """Name and catalog number: the pieces of one break-up share a name, and names are not cut."""
    tle = catalog.get(satellite_id)
    if tle is None:
        return satellite_id
    return f"{tle.name} #{tle.norad_id}" if tle.name else f"#{tle.norad_id}"


def by_number(catalog):
    return sorted((catalog.get(key) for key in catalog.keys()), key=lambda t: t.norad_id)


def screen(catalog, start, end, threshold, top):
    """Close approaches of every pair of the catalog over the span."""
    if catalog.count < 2:
        print(f"  nothing to screen: a pair needs two objects, the catalog holds {catalog.count}")
        return
    with Step(f"screening {catalog.count} objects for approaches under {threshold:g} km"):
        constellation = Constellation.from_tle_catalog(catalog)
        report = constellation.get_ca_report_vs_many(start, end, threshold)
    approaches = sorted(report.close_approaches, key=lambda ca: ca.distance)
    if not approaches:
        print(f"  no close approach under {threshold:g} km in the span")
        return
    if top == 0:
        print(f"{len(approaches)} close approaches under {threshold:g} km; none listed (--top 0)")
        return
    print(f"{len(approaches)} close approaches under {threshold:g} km; the closest:")
    print(f"  {'time (UTC)':23}  {'distance km':>11}  {'primary':33}  secondary")
    for ca in approaches[:top]:
        print(f"  {ca.epoch.to_iso():23}  {ca.distance:11.3f}  {name_of(catalog, ca.primary_id):33}  "
              f"{name_of(catalog, ca.secondary_id)}")


def passes(catalog, start, end, site, count, min_elevation):
    """Passes of the first few low orbiters (by catalog number) over the site."""
    if count == 0:
        print("  no satellite asked for (--passes-of 0)")
        return
    chosen = [t for t in by_number(catalog) if t.periapsis < LOW_ORBIT_PERIAPSIS_KM][:count]
    if not chosen:
        print(f"  no low orbit (perigee radius under {LOW_ORBIT_PERIAPSIS_KM:g} km) in the catalog to list passes for")
        return
    lat, lon, alt = site
    observatory = Observatory(lat, lon, alt)
    observatory.add_sensor(Sensor(0.002))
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


def fit_subject(catalog):
    """The object whose history is fitted: the lowest-numbered low orbit, else the
    lowest-numbered object; None for an empty catalog."""
    tles = by_number(catalog)
    low = [t for t in tles if t.periapsis < LOW_ORBIT_PERIAPSIS_KM]
    if not low and tles:
        print(f"  no low orbit in the catalog: fitting {name_of(catalog, tles[0].id)}, the lowest-numbered object")
    return (low or tles or [None])[0]


def history_end(base):
    """The epoch of the newest element set of the history: the subject's own epoch, unless the
    history would then reach back before 1957, the first year element-set lines can carry, in
    which case the week starts a day into 1957 and the sets are moved forward."""
    earliest = Epoch.from_iso(f"{FIRST_YEAR}-01-02T00:00:00", TimeSystem.UTC) + TimeSpan.from_days(HISTORY_DAYS - 1)
    if base.epoch < earliest:
        print(f"  element sets cannot be dated before {FIRST_YEAR}: the history ends at {earliest.to_iso()}")
        return earliest
    return base.epoch


def fit(catalog):
    """A best TLE fitted to one object's history (re-epoched element sets over a week)."""
    base = fit_subject(catalog)
    if base is None:
        print("  the catalog is empty: no history to fit")
        return
    end = history_end(base)
    label = name_of(catalog, base.id)
    history = TLECatalog()
    satellite = Satellite.from_tle(base)
    try:
        for day in range(HISTORY_DAYS):
            moved = Satellite.from_tle(base)
            moved.step_to_epoch(end - TimeSpan.from_days(day))
            history.add(TLE.from_lines(*moved.to_tle().lines))  # a fresh id for each element set
    except ValueError as exc:
        print(f"  no history for {label}: {' '.join(str(exc).splitlines())}")
        return
    try:
        with Step(f"fitting one TLE to {history.count} element sets of {label}"):
            best = history.fit_best_tle()
    except RuntimeError as exc:
        print(f"  no best TLE for {label}: {' '.join(str(exc).splitlines())}")
        return
    line_1, line_2 = best.lines
    print(f"  {line_1}\n  {line_2}")
    errors = []
    for hours in range(0, 24 * HISTORY_DAYS, 6):
        when = end - TimeSpan.from_hours(hours)
        a, b = best.get_state_at_epoch(when), satellite.get_state_at_epoch(when)
        if a is not None and b is not None:
            errors.append(a.position.distance(b.position))
    if errors:
        print(f"  position difference over the week: max {max(errors):.3f} km")
    else:
        print(f"  no position comparison: {label} cannot be propagated over the week")


def main(argv=None):
    args = parse_args(argv)
    catalog = args.tles
    print(f"orvantis demo: {orvantis.get_thread_count()} threads")
    print(f"  {args.catalog}: {catalog.count} element sets")
    start = args.start
    end = start + TimeSpan.from_hours(args.hours)

    for title, run in (
        ("close approaches", lambda: screen(catalog, start, end, args.threshold, args.top)),
        ("passes", lambda: passes(catalog, start, end, args.site, args.passes_of, args.min_elevation)),
        ("best TLE", lambda: fit(catalog)),
    ):
        print(f"\n== {title} ==")
        run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
