#!/usr/bin/python3
"""Writes tests/cpp/ephemeris/sgp4_trajectories.txt: SGP4 states of a LEO and a GEO
element set, densely sampled by python3-sgp4 (WGS-72), the reference trajectories of the
interpolation tests.

The tests build ephemerides from the samples on a coarser grid (every k-th sample) and
compare the states they interpolate with the samples in between.

Format (blank-separated, one record per line; '#' starts a comment line):
    case <name> <sample step s>
    l1 <line 1>
    l2 <line 2>
    dv <km/s>: the largest difference, over the samples, between SGP4's velocity and the
       derivative of its position (central difference over +-0.5 s). SGP4's velocity is
       not the exact derivative of its position (lunar-solar and some short-period terms
       enter the position only), and Hermite interpolation inherits that mismatch.
    s <days since 1950 (UTC)> <x y z km> <vx vy vz km/s>   (TEME)

Run:  /usr/bin/python3 tests/cpp/ephemeris/make_oracle.py [output path]
"""
import math
import os
import sys

from sgp4.api import WGS72, Satrec

JD_DS50 = 2433281.5  # Julian date of day count 0


def checksum(line):
    s = 0
    for ch in line[:68]:
        if ch.isdigit():
            s += int(ch)
        elif ch == '-':
            s += 1
    return s % 10


def with_checksum(line):
    line = line.ljust(68)[:68]
    return line + str(checksum(line))


CASES = [
    # name, line 1, line 2 (check digits added), start ds50, span (s), sample step (s)
    ('leo',
     '1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  999',
     '2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 3456',
     26450.5, 7200.0, 10.0),
    ('geo',
     '1 41866U 16071A   22152.50000000 -.00000100  00000-0  00000+0 0  999',
     '2 41866   0.0300  90.0000 0001500 270.0000 180.0000  1.00270000 2000',
     26450.5, 43200.0, 30.0),
]


def propagate(name, sat, ds50):
    whole = math.floor(ds50)
    err, r, v = sat.sgp4(JD_DS50 + whole, ds50 - whole)
    if err != 0:
        raise SystemExit('%s: SGP4 error %d at %r' % (name, err, ds50))
    return r, v


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'sgp4_trajectories.txt')
    lines = ['# SGP4 reference trajectories from python3-sgp4 (WGS-72); written by',
             '# tests/cpp/ephemeris/make_oracle.py (see its docstring for the format)']
    for name, l1, l2, start, span, step in CASES:
        l1, l2 = with_checksum(l1), with_checksum(l2)
        sat = Satrec.twoline2rv(l1, l2, WGS72)
        lines += ['case %s %r' % (name, step), 'l1 ' + l1, 'l2 ' + l2]
        count = int(round(span / step))
        samples = []
        mismatch = 0.0
        for k in range(count + 1):
            ds50 = start + k * step / 86400.0
            r, v = propagate(name, sat, ds50)
            samples.append('s %r %.8f %.8f %.8f %.11f %.11f %.11f' % ((ds50,) + tuple(r) + tuple(v)))
            before, _ = propagate(name, sat, ds50 - 0.5 / 86400.0)
            after, _ = propagate(name, sat, ds50 + 0.5 / 86400.0)
            mismatch = max(mismatch, math.sqrt(sum((after[i] - before[i] - v[i]) ** 2 for i in range(3))))
        lines.append('dv %.3e' % mismatch)
        lines += samples
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
