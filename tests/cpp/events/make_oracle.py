#!/usr/bin/python3
"""Writes tests/cpp/events/access_oracle.txt: horizon accesses of a LEO satellite from a
ground site over one day, found by astropy on a one-second grid.

The satellite is an element set propagated by python3-sgp4 (WGS-72) to TEME states. astropy
turns them into azimuth and elevation at the site: TEME -> ITRS (IAU-1982 GMST of UT1),
then the site's ITRS position is subtracted and the topocentric vector rotated into the
local horizon frame (AltAz, no refraction). UT1 = UTC and there is no polar motion: the
Earth orientation table is the bundled IERS-B table with UT1-UTC and the pole coordinates
set to zero, and nothing is downloaded.

An access is an interval with elevation above MIN_EL; its start and end are the crossings
of MIN_EL, interpolated linearly between the one-second samples that bracket them.
Accesses shorter than MIN_DURATION are dropped (none lies within 10 s of it, so the choice
is not sensitive to the oracle's own error).

Format (blank-separated; '#' starts a comment line):
    site <latitude deg> <longitude deg> <altitude km>   (geodetic, WGS-72)
    min_el <deg>
    min_duration <s>
    span <start days since 1950> <end days since 1950>   (UTC)
    s <days since 1950> <x y z km> <vx vy vz km/s>   one-minute TEME states of the satellite
    access <start days since 1950> <end days since 1950> <peak elevation deg>

Run:  /usr/bin/python3 tests/cpp/events/make_oracle.py [output path]
"""
import math
import os
import sys

import numpy as np
from astropy import units as u
from astropy.coordinates import (ITRS, TEME, AltAz, CartesianDifferential, CartesianRepresentation,
                                 EarthLocation)
from astropy.time import Time
from astropy.utils import iers
from sgp4.api import WGS72, Satrec

iers.conf.auto_download = False

JD_DS50 = 2433281.5
LINE1 = '1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999'
LINE2 = '2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 3456'
SITE = (40.0, -105.0, 1.6)  # deg, deg, km
MIN_EL = 10.0
MIN_DURATION = 120.0
START = 26450.0  # 2022-06-01 00:00 UTC
SPAN = 86400     # s


def checksum(line):
    line = line.ljust(68)[:68]
    s = sum(int(c) if c.isdigit() else (1 if c == '-' else 0) for c in line)
    return line + str(s % 10)


def zero_orientation_table():
    table = iers.IERS_B.open()
    table['UT1_UTC'][:] = 0.0 * table['UT1_UTC'].unit
    table['PM_x'][:] = 0.0 * table['PM_x'].unit
    table['PM_y'][:] = 0.0 * table['PM_y'].unit
    return table


def teme_states(sat, ds50):
    whole = np.floor(ds50)
    err, r, v = sat.sgp4_array(JD_DS50 + whole, ds50 - whole)
    if np.any(err != 0):
        raise SystemExit('SGP4 error')
    return r, v


def elevations(r, ds50, site):
    t = Time(JD_DS50 + np.floor(ds50), ds50 - np.floor(ds50), format='jd', scale='utc')
    teme = TEME(CartesianRepresentation(r.T * u.km), obstime=t)
    itrs = teme.transform_to(ITRS(obstime=t))
    topo = itrs.cartesian.without_differentials() - site.get_itrs(t).cartesian
    aa = ITRS(topo, obstime=t, location=site).transform_to(AltAz(obstime=t, location=site))
    return aa.alt.to_value(u.deg)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'access_oracle.txt')
    sat = Satrec.twoline2rv(checksum(LINE1), checksum(LINE2), WGS72)
    site = EarthLocation.from_geodetic(SITE[1] * u.deg, SITE[0] * u.deg, SITE[2] * u.km, ellipsoid='WGS72')
    with iers.earth_orientation_table.set(zero_orientation_table()):
        seconds = np.arange(SPAN + 1)
        ds50 = START + seconds / 86400.0
        r, _ = teme_states(sat, ds50)
        el = elevations(r, ds50, site) - MIN_EL

    accesses = []
    above = el[0] > 0
    start = START if above else None
    for k in range(1, len(el)):
        if (el[k] > 0) != (el[k - 1] > 0):
            crossing = ds50[k - 1] + (el[k - 1] / (el[k - 1] - el[k])) / 86400.0
            if el[k] > 0:
                start = crossing
            else:
                accesses.append((start, crossing, k))
                start = None
    if start is not None:
        accesses.append((start, ds50[-1], len(el)))
    kept = []
    for a, b, k in accesses:
        duration = (b - a) * 86400.0
        if abs(duration - MIN_DURATION) < 10.0:
            raise SystemExit('an access lasts %.1f s, too near the minimum duration' % duration)
        if duration >= MIN_DURATION:
            lo = int(round((a - START) * 86400.0))
            kept.append((a, b, MIN_EL + float(np.max(el[lo:k]))))

    grid = START + np.arange(0, SPAN + 1, 60) / 86400.0
    rg, vg = teme_states(sat, grid)
    lines = ['# Horizon accesses from astropy on a one-second grid; written by',
             '# tests/cpp/events/make_oracle.py (see its docstring for the method and format)',
             'site %r %r %r' % SITE, 'min_el %r' % MIN_EL, 'min_duration %r' % MIN_DURATION,
             'span %r %r' % (START, START + SPAN / 86400.0)]
    for t, p, v in zip(grid, rg, vg):
        lines.append('s %r %.8f %.8f %.8f %.11f %.11f %.11f' % ((t,) + tuple(p) + tuple(v)))
    for a, b, peak in kept:
        lines.append('access %r %r %.3f' % (a, b, peak))
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
