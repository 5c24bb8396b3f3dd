#!/usr/bin/python3
"""Writes sgp4_states.txt beside this script: element sets propagated by python3-sgp4.

Reference propagator: python3-sgp4 (Vallado's SGP4) with WGS-72 and the AFSPC-compatible
mode, through the classic interface

    from sgp4.io import twoline2rv; sat = twoline2rv(l1, l2, wgs72, opsmode='a')

Fixture format (one record per line, fields separated by single blanks):
    case <name>
    l1 <line 1>
    l2 <line 2>
    s <t min since epoch> <rx ry rz km> <vx vy vz km/s>
A propagation that the reference reports as an error is not written.

Run:  /usr/bin/python3 tests/cpp/engine_sgp4prop/make_fixture.py
"""
import os

from sgp4.earth_gravity import wgs72
from sgp4.io import twoline2rv
from sgp4.propagation import sgp4 as sgp4_propagate

# Element sets (check digits included): near-Earth with ordinary and with strong drag, a
# near-Earth orbit below 220 km perigee (truncated drag), non-resonant deep space (GPS-like),
# 12 h resonant (Molniya), 24 h resonant (geostationary).
CASES = [
    ('iss',
     '1 25544U 98067A   24061.54791667  .00016717  00000+0  30171-3 0  9994',
     '2 25544  51.6410 143.4233 0005793  22.1640 337.9534 15.49507137441520'),
    ('sso_drag',
     '1 27424U 02022A   24100.00000000 -.00000123  00000-0  99999-4 0  9998',
     '2 27424  98.2000  60.0000 0101500  90.0000 270.0000 14.57000000    08'),
    ('low_perigee',
     '1 40001U 14001A   24010.25000000  .00050000  00000-0  50000-3 0  9998',
     '2 40001  28.5000 200.0000 0250000 130.0000  40.0000 15.70000000 10003'),
    ('gps',
     '1 32711U 08012A   24070.50000000  .00000012  00000-0  00000-0 0  9996',
     '2 32711  55.1000 110.5000 0120000  45.0000 320.0000  2.00560000 12344'),
    ('molniya',
     '1 21118U 91012A   24059.12345678  .00000123  00000+0  12345-2 0  9994',
     '2 21118  63.2345 234.5678 7234567 270.1234  15.6789  2.00612345345670'),
    ('geo',
     '1 28884U 05041A   24060.50000000 -.00000289  00000+0  00000+0 0  9995',
     '2 28884   0.0212 101.2345 0002345 245.6789 114.3210  1.00271234 67890'),
]

TIMES = [-1440.0, -360.0, 0.0, 37.5, 360.0, 1440.0, 2880.0, 10080.0]


def checksum(line):
    s = 0
    for ch in line[:68]:
        if ch.isdigit():
            s += int(ch)
        elif ch == '-':
            s += 1
    return s % 10


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sgp4_states.txt')
    with open(out, 'w') as f:
        f.write('# Written by make_fixture.py (python3-sgp4, WGS-72, opsmode a).\n')
        for name, l1, l2 in CASES:
            l1 = l1[:68] + str(checksum(l1))
            l2 = l2[:68] + str(checksum(l2))
            sat = twoline2rv(l1, l2, wgs72, opsmode='a')
            f.write('case %s\nl1 %s\nl2 %s\n' % (name, l1, l2))
            for t in TIMES:
                r, v = sgp4_propagate(sat, t)
                if sat.error != 0:
                    continue
                f.write('s %.6f %.12f %.12f %.12f %.15f %.15f %.15f\n' % ((t,) + tuple(r) + tuple(v)))


if __name__ == '__main__':
    main()
