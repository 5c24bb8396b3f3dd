"""Real element sets and the python-sgp4 oracle shared by the TLE and propagation tests.

The oracle is python3-sgp4 run in AFSPC-compatible mode with WGS-72 constants. Type 0 sets
go to it as lines (twoline2rv). Types 2 and 4 carry a Brouwer mean motion, which the oracle
does not read from lines: they go to it through sgp4init with the Kozai mean motion that the
oracle itself un-Kozais to the set's Brouwer mean motion, and for type 4 with B* = B-term /
12.741621 (radiation pressure off: AGOM 0).
"""

import math

from sgp4.api import WGS72, Satrec
from sgp4.earth_gravity import wgs72
from sgp4.io import twoline2rv
from sgp4.propagation import sgp4

B_STAR_SCALE = 12.741621


def checksum(line):
    """Check digit of columns 1-68: digits count their value, '-' counts 1."""
    return str(sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line[:68]) % 10)


def with_checksum(line):
    return line[:68] + checksum(line)


# Published element sets (the verification set distributed with python3-sgp4 and the
# well-known ISS set of 2008-09-20), by role.
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
GEO = (  # ITALSAT 2: 24 h resonant, inclination above 3 deg
    "1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
    "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119",
)
MOLNIYA = (  # MOLNIYA 2-14: 12 h resonant, e = 0.69
    "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
    "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656",
)
DEEP_DEBRIS = (  # COSMOS 1024 DEB: 12 h resonant, e = 0.56
    "1 26975U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
    "2 26975  68.4714 236.1303 5602877 123.7484 302.5767  2.05657553 67521",
)
GPS = (  # NAVSTAR 53: 12 h, deep space, non-resonant
    "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459",
    "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443",
)
LOW_PERIGEE = (  # SL-12 DEB: near Earth, perigee 212 km, strong drag
    "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
    "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061",
)
CBERS = (  # CBERS 2: near Earth, e < 1e-4
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550",
)
DECAYING = (  # SL-6 R/B(2): its last set; SGP4 gives up about 510 min after the epoch
    "1 22312U 93002D   06094.46235912  .99999999  81888-5  49949-3 0  3953",
    "2 22312  62.1486  77.4698 0308723 267.9229  88.7392 15.95744531 98783",
)


def renumbered(lines, number_field):
    """The same elements under another catalogue number (columns 3-7), check digits renewed."""
    return tuple(with_checksum(l[:2] + number_field + l[7:68]) for l in lines)


# CBERS 2 under the alpha-5 number T8057 (T = 27: 278057).
ALPHA5 = renumbered(CBERS, "T8057")
ALPHA5_NUMBER = 278057


def oracle_type0(lines):
    return twoline2rv(lines[0], lines[1], wgs72, opsmode="a")


def brouwer_mean_motion(lines):
    """Brouwer mean motion (rev/day) that the oracle derives from a type 0 set."""
    return oracle_type0(lines).no_unkozai * 1440.0 / (2.0 * math.pi)


def as_brouwer_set(lines, ephemeris_type, agom=0.0):
    """A type 2 or 4 set with the elements of a type 0 set and the Brouwer mean motion that
    the oracle derives from it (8 decimals, as the lines carry it). Type 4 carries the
    B-term B* x 12.741621 in the B* field and the AGOM in the first-derivative field."""
    l1, l2 = lines
    n_b = brouwer_mean_motion(lines)
    line2 = l2[:52] + f"{n_b:11.8f}" + l2[63:68]
    if ephemeris_type == 2:
        line1 = l1[:62] + "2" + l1[63:68]
    else:
        b_star = oracle_type0(lines).bstar
        line1 = (l1[:33] + exponent_field(agom, decimal=True) + "  00000+0 "
                 + exponent_field(b_star * B_STAR_SCALE) + " 4" + l1[63:68])
    return with_checksum(line1), with_checksum(line2)


def exponent_field(value, decimal=False):
    """' 12345-3' (the 8-column field), or the 10-column decimal field ' .00000000'."""
    if decimal:
        text = f"{abs(value):.8f}".lstrip("0")
        return ("-" if value < 0 else " ") + text
    if value == 0.0:
        return " 00000+0"
    e = math.floor(math.log10(abs(value))) + 1
    m = round(abs(value) / 10.0**e * 1e5)
    if m >= 100000:
        e, m = e + 1, round(abs(value) / 10.0**(e + 1) * 1e5)
    return ("-" if value < 0 else " ") + f"{m:05d}" + ("-" if e < 0 else "+") + str(abs(e))


def read_exponent_field(field):
    sign = -1.0 if field[0] == "-" else 1.0
    return sign * float("0." + field[1:6]) * 10.0 ** int(field[6:8])


class Oracle:
    """python3-sgp4 for one set: state (km, km/s) at minutes from the set's epoch."""

    def __init__(self, lines):
        l1, l2 = lines
        kind = l1[62]
        if kind in " 0":
            self.sat = oracle_type0(lines)
            return
        # Brouwer sets: the oracle's own un-Kozai inverted by fixed-point iteration.
        ref = twoline2rv(with_checksum(l1[:62] + "0" + l1[63:68]), l2, wgs72, opsmode="a")
        n_b = float(l2[52:63]) * 2.0 * math.pi / 1440.0
        b_star = read_exponent_field(l1[53:61])
        if kind == "4":
            b_star /= B_STAR_SCALE
        epoch = ref.jdsatepoch + ref.jdsatepochF - 2433281.5
        n_k = n_b
        for _ in range(50):
            sat = Satrec()
            sat.sgp4init(WGS72, "a", ref.satnum, epoch, b_star, 0.0, 0.0, ref.ecco, ref.argpo,
                         ref.inclo, ref.mo, n_k, ref.nodeo)
            if sat.no_unkozai == n_b:
                break
            n_k *= n_b / sat.no_unkozai
        assert abs(sat.no_unkozai - n_b) <= 1e-15 * n_b
        self.sat = sat

    def state(self, minutes):
        r, v = sgp4(self.sat, minutes)
        if self.sat.error:
            return None
        return r, v


def leo_lines(count, seed=1, epoch="06094.46235912", b_star_field=" 10000-3"):
    """`count` near-Earth type 0 sets (catalogue numbers 10000 up; mean motion 14 to 15.6
    rev/day, e below 0.02) sharing one epoch, drawn from a seeded generator."""
    import random

    rng = random.Random(seed)
    out = []
    for k in range(count):
        num = f"{10000 + k:05d}"
        incl = rng.choice([51.6, 53.0, 70.0, 86.4, 97.6, 98.7]) + rng.uniform(-0.5, 0.5)
        l1 = f"1 {num}U 06001A   {epoch}  .00001000  00000-0 {b_star_field} 0  999"
        l2 = (f"2 {num} {incl:8.4f} {rng.uniform(0, 360):8.4f} {rng.randrange(1, 200000):07d} "
              f"{rng.uniform(0, 360):8.4f} {rng.uniform(0, 360):8.4f} {rng.uniform(14.0, 15.6):11.8f}    1")
        out.append((with_checksum(l1), with_checksum(l2)))
    return out
