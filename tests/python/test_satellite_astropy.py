"""Satellite passes over ground sites and body angles, against astropy as a new user would
check them: a real TLE (the ISS, September 2008), real sites with a sensor, a day of passes.

Oracles:
- passes: python-sgp4 positions (TEME) turned into AltAz by astropy (TEME -> ITRS -> AltAz
  of the site given as a WGS-72 geodetic point; UT1 = UTC and no polar motion: an IERS-B
  table whose PM_x, PM_y and UT1_UTC columns are zeroed is made the active Earth
  orientation table; refraction off). Elevation crossings of the minimum elevation are
  found on a 20-second grid and refined by bisection to well below a millisecond.
- body angles: astropy get_body('sun') and get_body('moon') (GCRS, apparent geocentric
  positions) against the satellites' GCRS positions from the same TEME -> GCRS transform.
  Our Sun is geometric, so the annual aberration (up to 20.5 arcseconds, 0.0057 deg) is
  part of the difference the tolerance admits.
"""

import math
import warnings

import numpy as np
import pytest

from orvantis._orvantis.bodies import Observatory, Satellite, Sensor
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan

DS50_JD = 2433281.5
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
ISS_EPOCH = 21448.51782528

# (name, latitude, longitude in degrees, altitude in km)
SITES = [
    ("Graz", 47.0671, 15.4933, 0.4933),
    ("Wallops", 37.9402, -75.4664, 0.010),
    ("Hartebeesthoek", -25.8897, 27.6853, 1.4157),
]


def epoch(days):
    return Epoch.from_days_since_1950(days, TimeSystem.UTC)


@pytest.fixture(scope="module")
def eop():
    from astropy.utils import iers

    iers.conf.auto_download = False
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        table = iers.IERS_B.open().copy()
    for column in ("PM_x", "PM_y", "UT1_UTC"):
        table[column] = 0 * table[column]
    return table


def astropy_time(days):
    from astropy.time import Time

    whole = np.floor(days)
    t = Time(DS50_JD + whole, days - whole, format="jd", scale="utc")
    t.delta_ut1_utc = 0.0
    return t


def sgp4_teme(days):
    from sgp4.api import Satrec

    sat = Satrec.twoline2rv(*ISS)
    days = np.atleast_1d(np.asarray(days, dtype=float))
    whole = np.floor(days)
    e, r, _ = sat.sgp4_array(DS50_JD + whole, days - whole)
    assert not e.any()
    return r


def astropy_elevation(days, site, table):
    """Elevation (deg) of the ISS from a WGS-72 geodetic site at UTC day counts."""
    import astropy.units as u
    from astropy.coordinates import ITRS, TEME, AltAz, CartesianRepresentation, EarthLocation
    from astropy.utils import iers

    _, lat, lon, alt = site
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, alt * u.km, ellipsoid="WGS72")
    loc_itrs = np.array([c.to_value(u.km) for c in loc.to_geocentric()])
    days = np.atleast_1d(days)
    t = astropy_time(days)
    with warnings.catch_warnings(), iers.earth_orientation_table.set(table):
        warnings.simplefilter("ignore")
        itrs = TEME(CartesianRepresentation(sgp4_teme(days).T * u.km), obstime=t).transform_to(ITRS(obstime=t))
        rel = itrs.cartesian.xyz.to_value(u.km).T - loc_itrs
        topo = ITRS(CartesianRepresentation(rel.T * u.km), obstime=t, location=loc)
        altaz = topo.transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
    return altaz.alt.to_value(u.deg)


def astropy_passes(site, start, end, min_el, table):
    """[(rise, set)] day counts of the intervals above min_el within [start, end]."""
    grid = start + np.arange(0.0, (end - start) * 86400.0 + 1.0, 20.0) / 86400.0
    grid[-1] = min(grid[-1], end)
    above = astropy_elevation(grid, site, table) > min_el
    edges = []
    for k in np.nonzero(above[:-1] != above[1:])[0]:
        lo, hi = grid[k], grid[k + 1]
        for _ in range(32):  # 20 s / 2^32: far below a microsecond
            mid = 0.5 * (lo + hi)
            if (astropy_elevation(mid, site, table)[0] > min_el) == above[k]:
                lo = mid
            else:
                hi = mid
        edges.append(0.5 * (lo + hi))
    if above[0]:
        edges.insert(0, start)
    if above[-1]:
        edges.append(end)
    return list(zip(edges[0::2], edges[1::2]))


def test_passes_over_a_day_match_astropy(eop):
    start, end, min_el = ISS_EPOCH, ISS_EPOCH + 1.0, 10.0
    sat = Satellite.from_tle(TLE.from_lines(*ISS))
    observatories = []
    for name, lat, lon, alt in SITES:
        o = Observatory(lat, lon, alt)
        o.name = name
        o.add_sensor(Sensor(0.005))
        observatories.append(o)
    report = sat.get_observatory_access_report(
        observatories, epoch(start), epoch(end), min_el, TimeSpan.from_minutes(1)
    )
    worst = 0.0
    total = 0
    for site, obs in zip(SITES, observatories):
        ours = [
            (a.start.epoch.days_since_1950, a.end.epoch.days_since_1950)
            for a in report.accesses
            if a.observatory_id == obs.id
        ]
        want = [p for p in astropy_passes(site, start, end, min_el, eop) if (p[1] - p[0]) * 1440.0 >= 1.0]
        assert len(ours) == len(want), site[0]
        for (a, b), (c, d) in zip(ours, want):
            worst = max(worst, abs(a - c) * 86400.0, abs(b - d) * 86400.0)
        total += len(want)
    assert total >= 8  # the day really holds passes over these sites
    assert worst < 1.0, worst  # seconds


def test_access_states_are_those_of_astropy_at_the_crossings(eop):
    """The horizon states at entry and exit stand at the minimum elevation (as astropy sees
    the satellite at those instants)."""
    start, end, min_el = ISS_EPOCH, ISS_EPOCH + 1.0, 10.0
    sat = Satellite.from_tle(TLE.from_lines(*ISS))
    site = SITES[0]
    report = sat.get_observatory_access_report(
        [Observatory(*site[1:])], epoch(start), epoch(end), min_el, TimeSpan.from_minutes(1)
    )
    assert report.accesses
    for access in report.accesses:
        for h in (access.start, access.end):
            days = h.epoch.days_since_1950
            assert h.elevation == pytest.approx(min_el, abs=1e-6)
            assert astropy_elevation(days, site, eop)[0] == pytest.approx(min_el, abs=1e-3)


def gcrs(days, r_teme, table):
    import astropy.units as u
    from astropy.coordinates import GCRS, TEME, CartesianRepresentation
    from astropy.utils import iers

    t = astropy_time(days)
    with warnings.catch_warnings(), iers.earth_orientation_table.set(table):
        warnings.simplefilter("ignore")
        g = TEME(CartesianRepresentation(np.asarray(r_teme) * u.km), obstime=t).transform_to(GCRS(obstime=t))
    return g.cartesian.xyz.to_value(u.km)


def body_gcrs(name, days, table):
    import astropy.units as u
    from astropy.coordinates import get_body
    from astropy.utils import iers

    with warnings.catch_warnings(), iers.earth_orientation_table.set(table):
        warnings.simplefilter("ignore")
        return get_body(name, astropy_time(days)).cartesian.xyz.to_value(u.km)


def angle(a, b):
    return math.degrees(math.acos(float(np.dot(a, b) / (np.linalg.norm(a) * np.linalg.norm(b)))))


@pytest.mark.parametrize("offset", [0.1, 0.4, 3.7, 11.2, 25.9])
def test_body_angles_match_astropy(offset, eop):
    from sgp4.api import Satrec

    # The sensor is the ISS; the line of sight points at a geostationary element set written
    # for this test.
    geo = (
        "1 90001U 04022A   08264.50000000 -.00000120  00000-0  00000+0 0  9996",
        "2 90001   0.0268  62.4710 0002569 281.9466 310.3940  1.00272480 15668",
    )
    days = ISS_EPOCH + offset
    sensor = Satellite.from_tle(TLE.from_lines(*ISS))
    target = Satellite.from_tle(TLE.from_lines(*geo))
    got = sensor.get_body_angles_at_epoch(target, epoch(days))
    whole = math.floor(days)
    s = gcrs(days, sgp4_teme(days)[0], eop)
    _, r_geo, _ = Satrec.twoline2rv(*geo).sgp4(DS50_JD + whole, days - whole)
    o = gcrs(days, r_geo, eop)
    d = o - s
    assert got.earth_angle == pytest.approx(angle(-s, d), abs=1e-5)
    assert got.sun_angle == pytest.approx(angle(body_gcrs("sun", days, eop) - s, d), abs=0.01)
    assert got.moon_angle == pytest.approx(angle(body_gcrs("moon", days, eop) - s, d), abs=0.01)
