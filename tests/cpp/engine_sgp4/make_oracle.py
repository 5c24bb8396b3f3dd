#!/usr/bin/python3
"""Writes tests/data/sgp4_oracle.txt: random element sets propagated by python3-sgp4.

The reference propagator is python3-sgp4 (Vallado's SGP4 port) with WGS-72 and the
AFSPC-compatible mode, through the classic interface:

    from sgp4.io import twoline2rv; sat = twoline2rv(l1, l2, wgs72, opsmode='a')

Element sets are drawn with a fixed seed from seven families (LEO, high drag, MEO,
GEO, Molniya, low-inclination deep space, retrograde/polar), plus fixed sets at the edges
of the model's branches, written as two-line element sets with check digits, and
propagated at a spread of times before and after epoch.
The element sets of the published verification set (SGP4-VER.TLE, whose printed output
was made in the other mode, opsmode 'i') follow, propagated in opsmode 'a' at the times
of the verification driver until the first error (states only, no mean elements).

Fixture format (one record per line, blank-separated):
    case <name>
    l1 <line 1>
    l2 <line 2>
    init <error code after initialisation> <Brouwer mean motion, rad/min>
    s <t min> <code> <rx ry rz km> <vx vy vz km/s> <am ER> <em> <im> <Om> <om> <mm> <nm>
      angles in rad as the reference leaves them (not wrapped), nm in rad/min;
      for codes 1-4 the reference gives no state and the line ends after <code>;
      verification cases end after the velocity.

Run:  /usr/bin/python3 tests/cpp/engine_sgp4/make_oracle.py [output path]
"""
import math
import os
import random
import sys

from sgp4.earth_gravity import wgs72
from sgp4.io import twoline2rv
from sgp4.propagation import sgp4 as sgp4_propagate

SEED = 20240611
SETS_PER_FAMILY = 6


def checksum(line):
    s = 0
    for ch in line[:68]:
        if ch.isdigit():
            s += int(ch)
        elif ch == '-':
            s += 1
    return s % 10


def exp_field(x):
    """The 8-column ' 12345-4' form (sign, 5 mantissa digits, exponent) of x."""
    if x == 0.0:
        return ' 00000+0'
    sign = '-' if x < 0 else ' '
    ax = abs(x)
    e = math.floor(math.log10(ax)) + 1
    m = int(round(ax / 10.0 ** e * 1e5))
    if m >= 100000:
        m //= 10
        e += 1
    es = '-' if e < 0 else '+'
    return '%s%05d%s%d' % (sign, m, es, abs(e))


def make_lines(satnum, year, day, ndot, bstar, incl, node, ecc, argp, ma, n):
    ndot_s = ('-' if ndot < 0 else ' ') + ('%.8f' % abs(ndot))[1:]
    l1 = '1 %05dU 24001A   %02d%012.8f %s  00000-0 %s 0  999' % (
        satnum, year % 100, day, ndot_s, exp_field(bstar))
    l2 = '2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%05d' % (
        satnum, incl, node, int(round(ecc * 1e7)), argp, ma, n, 1234)
    assert len(l1) == 68 and len(l2) == 68, (l1, l2)
    return l1 + str(checksum(l1)), l2 + str(checksum(l2))


def families(rng):
    u = rng.uniform
    yield from (('leo', dict(n=u(14.0, 16.0), ecc=u(0.0, 0.02), incl=u(20, 100),
                             bstar=u(-1e-4, 5e-4))) for _ in range(SETS_PER_FAMILY))
    yield from (('drag', dict(n=u(15.9, 16.4), ecc=u(0.0002, 0.01), incl=u(40, 98),
                              bstar=u(5e-4, 5e-3))) for _ in range(SETS_PER_FAMILY))
    yield from (('meo', dict(n=u(2.0, 5.0), ecc=u(0.0, 0.3), incl=u(30, 65),
                             bstar=u(0.0, 1e-4))) for _ in range(SETS_PER_FAMILY))
    yield from (('geo', dict(n=u(0.99, 1.01), ecc=u(0.0, 0.004), incl=u(0.0, 15.0),
                             bstar=u(0.0, 1e-4))) for _ in range(SETS_PER_FAMILY))
    yield from (('molniya', dict(n=u(2.00, 2.02), ecc=u(0.55, 0.74), incl=u(62, 65),
                                 bstar=u(0.0, 5e-4))) for _ in range(SETS_PER_FAMILY))
    yield from (('lowincl', dict(n=u(0.5, 6.0), ecc=u(0.0, 0.7), incl=u(0.0, 11.0),
                                 bstar=u(0.0, 1e-4))) for _ in range(SETS_PER_FAMILY))
    yield from (('retro', dict(n=u(1.0, 15.5), ecc=u(0.0, 0.2), incl=u(95.0, 179.9),
                               bstar=u(0.0, 2e-4))) for _ in range(SETS_PER_FAMILY))


# Fixed element sets at the edges of the model's branches: (name, n rev/day, e, i deg, B*).
EDGES = [
    ('circular_equatorial_leo', 15.5, 0.0, 0.0, 1e-4),
    ('retro_equatorial_leo', 15.5, 0.001, 180.0, 1e-4),
    ('circular_equatorial_geo', 1.0027, 0.0, 0.0, 0.0),
    ('retro_equatorial_geo', 1.0027, 0.0002, 180.0, 0.0),
    ('high_ecc_deep', 1.5, 0.95, 40.0, 1e-4),
    ('slow_one_day_resonant', 0.85, 0.01, 5.0, 0.0),
    ('fast_one_day_resonant', 1.15, 0.01, 5.0, 0.0),
    ('half_day_e_050', 2.006, 0.5, 63.4, 1e-4),
    ('period_224_min', 6.43, 0.01, 50.0, 1e-4),
    ('period_226_min', 6.37, 0.01, 50.0, 1e-4),
    ('perigee_below_98km', 16.0, 0.03, 70.0, 2e-4),
    ('perigee_near_150km', 16.2, 0.004, 70.0, 2e-4),
]

TIMES = [-2880.0, -1440.0, -97.5, 0.0, 13.25, 360.0, 1440.0, 2880.5, 4320.0,
         10080.0, 20000.0]


def fmt(x):
    return '%.17g' % x


def driver_times(start, stop, step):
    """Epoch, then start..stop by step, the last step clamped to stop (verification driver)."""
    ts = [0.0]
    t = start
    if abs(t) > 1e-8:
        t -= step
    while t < stop:
        t += step
        if t > stop:
            t = stop
        ts.append(t)
    return ts


def verification_rows():
    path = '/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE'
    rows = []
    l1 = None
    for line in open(path):
        line = line.rstrip('\n')
        if line.startswith('1 '):
            l1 = line[:69]
        elif line.startswith('2 '):
            l2, extra = line[:69], line[69:].split()
            start, stop, step = (float(x) for x in extra)
            sat = twoline2rv(l1, l2, wgs72, opsmode='a')
            rows += ['case ver_%s' % l2[2:7].strip(), 'l1 ' + l1, 'l2 ' + l2, init_row(sat)]
            if sat.error in (1, 2, 3, 4):
                continue
            for t in driver_times(start, stop, step):
                r, v = sgp4_propagate(sat, t)
                if sat.error in (1, 2, 3, 4):
                    rows.append('s %s %d' % (fmt(t), sat.error))
                    break
                rows.append('s %s %d %s' % (fmt(t), sat.error,
                                            ' '.join('%.15g' % x for x in list(r) + list(v))))
                if sat.error:
                    break
    return rows


def init_row(sat):
    """'init <code> <Brouwer mean motion rad/min>'."""
    return 'init %d %s' % (sat.error, fmt(sat.no_unkozai))


def propagate_rows(name, l1, l2):
    sat = twoline2rv(l1, l2, wgs72, opsmode='a')
    rows = ['case ' + name, 'l1 ' + l1, 'l2 ' + l2, init_row(sat)]
    if sat.error in (1, 2, 3, 4):
        return rows
    for t in TIMES:
        r, v = sgp4_propagate(sat, t)
        code = sat.error
        if code in (1, 2, 3, 4):
            rows.append('s %s %d' % (fmt(t), code))
            continue
        vals = list(r) + list(v) + [sat.am, sat.em, sat.im, sat.Om, sat.om, sat.mm, sat.nm]
        rows.append('s %s %d %s' % (fmt(t), code, ' '.join(fmt(x) for x in vals)))
    return rows


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), '..', '..', 'data', 'sgp4_oracle.txt')
    rng = random.Random(SEED)
    rows = ['# SGP4 reference states from python3-sgp4 (WGS-72, opsmode a); written by',
            '# tests/cpp/engine_sgp4/make_oracle.py (see its docstring for the format)']
    for k, (family, p) in enumerate(families(rng)):
        year = rng.randint(2000, 2030)
        day = rng.uniform(1.0, 365.0)
        l1, l2 = make_lines(90000 + k, year, day, rng.uniform(-1e-4, 1e-3), p['bstar'],
                            p['incl'], rng.uniform(0, 360), p['ecc'], rng.uniform(0, 360),
                            rng.uniform(0, 360), p['n'])
        rows += propagate_rows('%s_%d' % (family, k), l1, l2)
    for k, (name, n, ecc, incl, bstar) in enumerate(EDGES):
        l1, l2 = make_lines(80000 + k, 2024, 100.5, 0.0, bstar, incl, 30.0, ecc, 60.0, 90.0, n)
        rows += propagate_rows('edge_' + name, l1, l2)
    rows += verification_rows()
    with open(out_path, 'w') as f:
        f.write('\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
