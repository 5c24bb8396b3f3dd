"""Horizon accesses of a LEO satellite from a ground site, through the satellite's access
report (ephemerides of the satellite and of the site on a one-minute grid, searched by
Ephemeris.get_horizon_accesses), against astropy.

The oracle: python3-sgp4 propagates the same element set to TEME states every second;
astropy turns them into elevations at the site (TEME -> ITRS with the IAU-1982 GMST,
topocentric vector rotated into AltAz, no refraction), with UT1 = UTC and no polar motion
(the bundled IERS-B table with those columns zeroed, nothing downloaded). Crossings of the
minimum elevation are interpolated linearly between the bracketing seconds."""

import math

import numpy as np
import pytest

from orvantis._orvantis.bodies import Observatory, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.time import Epoch, TimeSpan
from orvantis._orvantis.enums import TimeSystem as TS

astropy = pytest.importorskip("astropy")
from astropy import units as u  # noqa: E402
from astropy.coordinates import ITRS, TEME, AltAz, CartesianRepresentation, EarthLocation  # noqa: E402
from astropy.time import Time  # noqa: E402
from astropy.utils import iers  # noqa: E402
from sgp4.api import WGS72, Satrec  # noqa: E402

iers.conf.auto_download = False

JD_DS50 = 2433281.5
LINE1 = "1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  9998"
LINE2 = "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 34568"
SITE = (40.0, -105.0, 1.6)  # geodetic latitude, longitude (deg), altitude (km), WGS-72
MIN_EL = 10.0
MIN_DURATION = 60.0  # s: also the grid step of the report's ephemerides
START, SPAN = 26450.0, 86400  # 2022-06-01 00:00 UTC, one day


def zero_orientation_table():
    table = iers.IERS_B.open()
    for column in ("UT1_UTC", "PM_x", "PM_y"):
        table[column][:] = 0.0 * table[column].unit
    return table


def astropy_accesses():
    sat = Satrec.twoline2rv(LINE1, LINE2, WGS72)
    ds50 = START + np.arange(SPAN + 1) / 86400.0
    whole = np.floor(ds50)
    err, r, _ = sat.sgp4_array(JD_DS50 + whole, ds50 - whole)
    assert not np.any(err)
    site = EarthLocation.from_geodetic(SITE[1] * u.deg, SITE[0] * u.deg, SITE[2] * u.km, ellipsoid="WGS72")
    with iers.earth_orientation_table.set(zero_orientation_table()):
        t = Time(JD_DS50 + whole, ds50 - whole, format="jd", scale="utc")
        itrs = TEME(CartesianRepresentation(r.T * u.km), obstime=t).transform_to(ITRS(obstime=t))
        topo = itrs.cartesian.without_differentials() - site.get_itrs(t).cartesian
        el = ITRS(topo, obstime=t, location=site).transform_to(AltAz(obstime=t, location=site)).alt.deg
    f = el - MIN_EL
    out, start = [], (START if f[0] > 0 else None)
    for k in range(1, len(f)):
        if (f[k] > 0) != (f[k - 1] > 0):
            crossing = ds50[k - 1] + f[k - 1] / (f[k - 1] - f[k]) / 86400.0
            if f[k] > 0:
                start = crossing
            else:
                out.append((start, crossing))
                start = None
    if start is not None:
        out.append((start, ds50[-1]))
    for a, b in out:
        assert abs((b - a) * 86400.0 - MIN_DURATION) > 10.0, "an access too near the minimum duration"
    return [(a, b) for a, b in out if (b - a) * 86400.0 >= MIN_DURATION]


def test_access_report_matches_astropy_within_one_second():
    expected = astropy_accesses()
    assert len(expected) >= 4
    sat = Satellite.from_tle(TLE.from_lines(LINE1, LINE2))
    site = Observatory(*SITE)
    report = sat.get_observatory_access_report(
        [site], Epoch.from_days_since_1950(START, TS.UTC), Epoch.from_days_since_1950(START + 1.0, TS.UTC),
        MIN_EL, TimeSpan.from_seconds(MIN_DURATION))
    got = report.accesses
    assert len(got) == len(expected)
    worst = 0.0
    for access, (a, b) in zip(got, expected):
        ds = (access.start.epoch.days_since_1950 - a) * 86400.0
        de = (access.end.epoch.days_since_1950 - b) * 86400.0
        worst = max(worst, abs(ds), abs(de))
        assert abs(ds) <= 1.0 and abs(de) <= 1.0, (ds, de)
        assert access.start.elevation_rate > 0.0 > access.end.elevation_rate
        assert access.observatory_id == site.id
    print(f"largest start/end difference {worst:.3f} s over {len(got)} accesses")
