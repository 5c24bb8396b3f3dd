"""Writes examples/data/catalog.tle, the sample catalog the demo screens.

The catalog is synthetic: a few thousand 3-line TLE groups (name line, line 1, line 2) whose
orbits follow today's population, drawn with a fixed random seed so that every run writes
the same file:

    population            objects  orbit
    broadband shell 53     501     53.0 deg, 540 km, Walker-phased planes
    broadband shell 70     300     70.0 deg, 570 km, Walker-phased planes
    broadband shell 97.6   250     97.6 deg, 555 km, Walker-phased planes
    polar broadband        300     87.9 deg, 1200 km, 12 Walker-phased planes
    sun-synchronous        350     500-520 and 590-800 km, inclination from the J2 node rate
    space station region   150     51.6 deg: the station at 415 km, small satellites released
                                   from it decaying between 260 and 420 km
    debris                 504     700-1000 km, e up to 0.02, seven break-up families
    navigation (MEO)       100     GPS, Galileo, GLONASS and BeiDou planes, 19,100-23,200 km
    geostationary          350     42,164 km: 250 active slots near 0 deg, 100 drifting
                                   objects at 0.5-15 deg
    GTO rocket bodies       70     perigee 200-700 km, apogee 35,300-36,300 km, 3-7 deg
                                   (Kourou) and 18-28.5 deg (Cape Canaveral, Xichang,
                                   Tanegashima, Sriharikota); B* 1e-4 to 2e-3
    GTO debris              50     perigee 200-700 km, apogee 30,000-36,500 km, four
                                   break-up families; B* 3e-4 to 8e-3
    Molniya                 36     63.4 deg, 12 h, perigee 400-1000 km, argument of perigee
                                   near 270 deg: satellites and their upper stages
    Tundra                   6     63.4 deg, 24 h, e 0.25-0.30, argument of perigee near 270
    HEO science              8     perigee 2000-8000 km, apogee 110,000-150,000 km, e 0.78-0.90

The 170 eccentric objects, 5.7 % of the catalog as in today's public one, are drawn after
all the others, so that those keep their elements whatever is added here.

Epochs lie between 2024-02-28 12:00 and 2024-02-29 22:48 UTC, so every element set is
0.05 to 1.5 days old at 2024-03-01 00:00 UTC, the start of the one-day screening window
the demo uses. B* and the first mean-motion derivative follow the altitude (larger for
lower, lighter objects; near zero in MEO and GEO).

Objects that share an altitude band meet by chance as they do in orbit (some four hundred
pairs come within 10 km during the window, mostly sun-synchronous satellites and debris
between 590 and 1000 km); the broadband shells are phased and kept in bands of their own so
that they do not meet themselves. On top of that the script plants a handful of
encounters inside the window:
for each, the second object's node, mean anomaly and semi-major axis are solved (Newton
iteration on SGP4 states of the package's own propagator) so that it passes the first one
at a chosen instant, offset by a chosen miss distance across the relative velocity. The
planted pairs are printed at the end, checked on the element sets read back from the
written lines.

Five more encounters between 12:05 and 18:52 UTC involve an eccentric object near its
perigee, where a 10-minute Hermite interpolation of its orbit is off by kilometres: a GTO
rocket body 9.6 km from a sun-synchronous satellite (interpolated: 11.3 km), a Molniya
satellite 10.5 km from a debris fragment (interpolated: 6.3 km), a GTO fragment and a
small satellite near the station (3.8 km), a Molniya satellite and a broadband satellite
(1.6 km), and two GTO objects both at perigee (2.9 km). The printout gives, for each, what
10-minute ephemerides over that window make of it (Ephemeris.get_close_approach).

Every line is written by the package's own TLE writer, `TLE.from_elements(...).lines`.

Usage: PYTHONPATH=build/pkg python3 examples/data/make_catalog.py [--output PATH]
"""

import argparse
import math
import random
from pathlib import Path

from orvantis import bodies, elements, enums, propagation, time

SEED = 20240301
MU = 398600.8  # km^3/s^2, WGS-72 (the SGP4 constants)
EARTH_RADIUS = 6378.135  # km, WGS-72
J2 = 0.001082616
B_STAR_SCALE = 12.741621
SCREEN_START = time.Epoch.from_iso("2024-03-01T00:00:00.000", enums.TimeSystem.UTC).days_since_1950
GEO_RADIUS = 42164.0
SUN_NODE_RATE = 360.0 / 365.2421897  # deg/day, the node rate of a sun-synchronous orbit

rng = random.Random(SEED)


# ---- orbit helpers -----------------------------------------------------------------------


def mean_motion_deg_per_day(a):
    return math.degrees(math.sqrt(MU / a**3)) * 86400.0


def secular_rates(a, e, i):
    """First-order J2 rates (deg/day) of the node, argument of perigee and mean anomaly."""
    n = mean_motion_deg_per_day(a)
    p = a * (1.0 - e * e)
    k = J2 * (EARTH_RADIUS / p) ** 2
    c = math.cos(math.radians(i))
    node = -1.5 * n * k * c
    perigee = 0.75 * n * k * (5.0 * c * c - 1.0)
    anomaly = n * (1.0 + 0.75 * k * math.sqrt(1.0 - e * e) * (3.0 * c * c - 1.0))
    return node, perigee, anomaly


def sun_synchronous_inclination(a, e=0.0):
    """Inclination (deg) whose J2 node rate is the Sun's mean motion."""
    n = mean_motion_deg_per_day(a)
    p = a * (1.0 - e * e)
    c = -SUN_NODE_RATE / (1.5 * n * J2 * (EARTH_RADIUS / p) ** 2)
    return math.degrees(math.acos(c))


def true_to_mean_anomaly(nu_deg, e):
    nu = math.radians(nu_deg)
    big_e = 2.0 * math.atan2(math.sqrt(1.0 - e) * math.sin(nu / 2.0), math.sqrt(1.0 + e) * math.cos(nu / 2.0))
    return math.degrees(big_e - e * math.sin(big_e)) % 360.0


# ---- catalog objects ---------------------------------------------------------------------

used_numbers = set()
used_names = set()


def catalog_number(low, high):
    while True:
        n = rng.randint(low, high)
        if n not in used_numbers:
            used_numbers.add(n)
            return n


def unique_name(make):
    while True:
        name = make()
        if name not in used_names:
            used_names.add(name)
            return name


used_designators = set()


def designator(year_low, year_high, piece_letters=1, launch=None):
    """An international designator "YYNNNP..": a random launch of those years (or the
    given launch "YYNNN") and a piece of 1 to 3 letters, unique in the catalog."""
    letters = "ABCDEFGHJKLMNPQRSTUVWXYZ"
    while True:
        base = launch or f"{rng.randint(year_low, year_high) % 100:02d}{rng.randint(1, 180):03d}"
        text = base + "".join(rng.choice(letters) for _ in range(piece_letters))
        if text not in used_designators:
            used_designators.add(text)
            return text


def epoch_before_window():
    """An epoch 0.05 to 1.5 days before the screening window, on the 1e-8 day grid."""
    return round(SCREEN_START - rng.uniform(0.05, 1.5), 8)


class Body:
    """One catalog object: identity and mean elements at its epoch (Kozai convention as in
    published element sets; the semi-major axis is the one of the mean motion)."""

    def __init__(self, name, number, design, epoch, a, e, i, node, perigee, anomaly, b_star, n_dot):
        self.name, self.number, self.designator = name, number, design
        self.epoch, self.a, self.e, self.i = epoch, a, e, i
        self.node, self.perigee, self.anomaly = node % 360.0, perigee % 360.0, anomaly % 360.0
        self.b_star, self.n_dot = b_star, n_dot

    def tle(self):
        state = elements.KeplerianState(
            time.Epoch.from_days_since_1950(self.epoch, enums.TimeSystem.UTC),
            elements.KeplerianElements(self.a, self.e, self.i, self.node, self.perigee, self.anomaly),
            enums.ReferenceFrame.TEME,
            enums.KeplerianType.MeanKozaiGP,
        )
        force = propagation.ForceProperties(0.0, 1.0, self.b_star * B_STAR_SCALE, 1.0, 1.0, self.n_dot, 0.0)
        return elements.TLE.from_elements(
            state, norad_id=self.number, name=self.name, designator=self.designator, force_properties=force
        )

    def lines(self):
        return self.tle().lines


def placed(name, number, design, a, e, i, node_at_start, latitude_arg_at_start, perigee, b_star, n_dot):
    """A body whose node and argument of latitude at the start of the screening window are
    given; its epoch elements are moved back to a random epoch with the J2 rates."""
    epoch = epoch_before_window()
    dt = SCREEN_START - epoch
    node_rate, perigee_rate, anomaly_rate = secular_rates(a, e, i)
    node = node_at_start - node_rate * dt
    perigee_epoch = perigee - perigee_rate * dt
    # For near-circular orbits the argument of latitude is mean anomaly plus perigee.
    anomaly = latitude_arg_at_start - perigee - anomaly_rate * dt
    return Body(name, number, design, epoch, a, e, i, node, perigee_epoch, anomaly, b_star, n_dot)


def leo_drag(altitude):
    """A B* (1/earth radii) and first mean-motion derivative (rev/day^2) for an altitude."""
    scale = math.exp(-(altitude - 400.0) / 120.0)
    b_star = rng.uniform(0.5, 3.0) * 1e-4 * max(scale * 4.0, 0.2)
    return b_star, b_star * scale * rng.uniform(0.5, 1.5) * 0.5


def walker_shell(count, name_of, inclination, altitude, planes, per_plane, phasing, year_range):
    """`count` slots, chosen at random, of the Walker delta pattern inclination:
    planes * per_plane / planes / phasing, all at one altitude; name_of() draws a name."""
    total = planes * per_plane
    slots = rng.sample(range(total), count)
    a = EARTH_RADIUS + altitude
    bodies = []
    for s in sorted(slots):
        plane, k = divmod(s, per_plane)
        node = plane * 360.0 / planes
        u = k * 360.0 / per_plane + plane * phasing * 360.0 / total
        e = rng.uniform(0.5e-4, 1.6e-4)
        b_star, n_dot = leo_drag(altitude)
        name = unique_name(name_of)
        bodies.append(placed(name, catalog_number(44000, 59000), designator(*year_range), a, e, inclination,
                             node, u, rng.uniform(0.0, 360.0), b_star, n_dot))
    return bodies


def starlink_name():
    return f"STARLINK-{rng.randint(1000, 6999)}"


def broadband():
    # Phasings F chosen so that no two slots of a full pattern come closer than 70, 65, 50
    # and 18 km (circular two-body motion; J2 moves every slot alike).
    shell_53 = walker_shell(500, starlink_name, 53.0, 540.0, 72, 22, 65, (19, 23))
    shell_70 = walker_shell(300, starlink_name, 70.0, 570.0, 36, 20, 25, (21, 23))
    shell_976 = walker_shell(250, starlink_name, 97.6, 555.0, 10, 58, 7, (21, 24))
    polar = walker_shell(300, lambda: f"ONEWEB-{rng.randint(10, 699):04d}", 87.9, 1200.0, 12, 49, 8, (19, 23))
    for b in polar:  # little drag at 1200 km: B* scatters around zero
        b.b_star = rng.uniform(-2e-4, 4e-4)
        b.n_dot = rng.uniform(-4e-7, 4e-7)
    return shell_53, shell_70, shell_976, polar


def sun_synchronous(count=350):
    families = ["LEMUR-2-{}", "FLOCK 4Y-{}", "SENTINEL-{}", "YAOGAN-{}", "ICEYE-X{}", "JILIN-1 GAOFEN {}",
                "NOAA {}", "METOP-{}", "SKYSAT-C{}", "CARTOSAT-{}"]
    bodies = []
    serial = {}
    for _ in range(count):
        # Operators keep clear of the broadband shells at 540, 555 and 570 km.
        altitude = rng.choice([rng.uniform(500.0, 520.0), rng.uniform(590.0, 800.0)])
        a = EARTH_RADIUS + altitude
        e = rng.uniform(1e-4, 1e-3)
        inclination = sun_synchronous_inclination(a, e) + rng.gauss(0.0, 0.05)
        b_star, n_dot = leo_drag(altitude)
        family = rng.choice(families)
        # Each family numbers its satellites upwards from where the series started.
        serial[family] = serial.get(family, rng.randint(1, 30)) + rng.randint(1, 3)
        name = unique_name(lambda: family.format(serial[family]))
        bodies.append(placed(name, catalog_number(25000, 59000), designator(2, 24), a, e, inclination,
                             rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 360), b_star, n_dot))
    return bodies


def station_region(count=150):
    station = placed("ISS (ZARYA)", 25544, "98067A", EARTH_RADIUS + 415.0, 0.00055, 51.64,
                     rng.uniform(0, 360), rng.uniform(0, 360), 60.0, 2.1e-4, 1.6e-4)
    used_numbers.add(25544)
    used_names.add(station.name)
    bodies = [station]
    # Vehicles docked to the station are not catalogued apart from it; the others here are
    # small satellites released from it, decaying below it.
    while len(bodies) < count:
        altitude = rng.uniform(260.0, 420.0)
        b_star, n_dot = leo_drag(altitude)
        name = unique_name(lambda: f"CUBESAT {rng.randint(1, 999):03d}")
        bodies.append(placed(name, catalog_number(43000, 59000), designator(21, 24), EARTH_RADIUS + altitude,
                             rng.uniform(2e-4, 1.5e-3), 51.64 + rng.gauss(0, 0.01), rng.uniform(0, 360),
                             rng.uniform(0, 360), rng.uniform(0, 360), b_star, n_dot))
    return bodies


# Break-up families: name, inclination (deg), mean altitude (km), catalog number range,
# launch designator of the parent (None: rocket bodies of many launches, 1975-1995).
DEBRIS_FAMILIES = [
    ("COSMOS 2251 DEB", 74.0, 780.0, (33750, 41000), "93036"),
    ("IRIDIUM 33 DEB", 86.4, 780.0, (33760, 40900), "97051"),
    ("FENGYUN 1C DEB", 98.8, 850.0, (29700, 40000), "99025"),
    ("NOAA 16 DEB", 98.9, 850.0, (44000, 46000), "00055"),
    ("SL-8 R/B", 82.9, 960.0, (10000, 25000), None),
    ("CZ-6A DEB", 98.6, 820.0, (54000, 56000), "22151"),
    ("DELTA 1 DEB", 102.0, 900.0, (9000, 30000), "73081"),
]


def fragment_designator(launch):
    if launch is None:
        return designator(75, 95, 1)
    return designator(0, 0, rng.choice([2, 3]), launch)


def debris(count=500):
    bodies = []
    for k in range(count):
        name, inclination, mean_altitude, numbers, launch = DEBRIS_FAMILIES[k % len(DEBRIS_FAMILIES)]
        # Fragments spread in energy and eccentricity; perigee and apogee stay in 650-1050 km.
        altitude = min(max(rng.gauss(mean_altitude, 70.0), 700.0), 1000.0)
        a = EARTH_RADIUS + altitude
        e_max = min(0.02, (a - EARTH_RADIUS - 650.0) / a, (EARTH_RADIUS + 1050.0 - a) / a)
        e = rng.uniform(5e-4, max(e_max, 6e-4))
        b_star = rng.uniform(1e-5, 1.5e-3)
        n_dot = b_star * rng.uniform(0.001, 0.01)
        number = catalog_number(*numbers)
        design = fragment_designator(launch)
        bodies.append(placed(name, number, design, a, e, inclination + rng.gauss(0.0, 0.25),
                             rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 360), b_star, n_dot))
    return bodies


# Navigation constellations: name pattern, count, planes, inclination, semi-major axis (km).
NAVIGATION = [
    ("NAVSTAR {} (USA {})", 31, 6, 55.0, 26559.7),
    ("GSAT02{:02d} (GALILEO {})", 24, 3, 56.0, 29600.3),
    ("COSMOS {} (GLONASS)", 24, 3, 64.8, 25508.2),
    ("BEIDOU-3 M{}", 21, 3, 55.0, 27906.1),
]


def navigation():
    bodies = []
    for pattern, count, planes, inclination, a in NAVIGATION:
        per_plane = math.ceil(count / planes)
        for k in range(count):
            plane, slot = divmod(k, per_plane)
            name = unique_name(lambda: pattern.format(rng.randint(40, 90), rng.randint(100, 330)))
            node = plane * 360.0 / planes + rng.gauss(0.0, 0.5)
            u = slot * 360.0 / per_plane + plane * 15.0 + rng.gauss(0.0, 2.0)
            bodies.append(placed(name, catalog_number(20000, 59000), designator(5, 24), a,
                                 rng.uniform(2e-3, 1.5e-2), inclination + rng.gauss(0.0, 0.4), node, u,
                                 rng.uniform(0, 360), rng.uniform(-1e-4, 1e-4), rng.uniform(-8e-8, 8e-8)))
    return bodies


def geostationary(count=350):
    operators = ["INTELSAT {}", "SES-{}", "EUTELSAT {}", "ASTRA {}", "GOES {}", "CHINASAT {}", "TDRS {}",
                 "ARABSAT {}", "TURKSAT {}", "JCSAT-{}", "SKYNET {}", "GSAT-{}"]
    bodies = []
    for k in range(count):
        active = k < 250
        if active:  # controlled in its slot: near-zero inclination, tiny drift
            inclination = abs(rng.gauss(0.0, 0.04))
            a = GEO_RADIUS + rng.gauss(0.0, 1.0)
            e = rng.uniform(1e-5, 4e-4)
            family = rng.choice(operators)
            name = unique_name(lambda: family.format(rng.randint(1, 40)))
        else:  # retired or drifting: inclination grown to up to 15 deg, off the GEO radius
            inclination = rng.uniform(0.5, 15.0)
            a = GEO_RADIUS + rng.uniform(-300.0, 400.0)
            e = rng.uniform(1e-4, 3e-3)
            family = rng.choice(["TITAN 3C TRANSTAGE DEB {}", "ARIANE 5 R/B {}", "COSMOS 2{:03d}", "RADUGA {}",
                                 "GORIZONT {}", "EKRAN {}"])
            name = unique_name(lambda: family.format(rng.randint(1, 99)))
        # Node and perigee are ill-defined near zero inclination; spread them, and put
        # the satellite at a random longitude.
        bodies.append(placed(name, catalog_number(10000, 59000), designator(76, 99) if not active else designator(5, 24),
                             a, e, inclination, rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 360),
                             0.0 if active else rng.uniform(0, 1e-4), rng.uniform(-3e-7, 3e-7)))
    return bodies


# ---- eccentric orbits --------------------------------------------------------------------
# They are drawn after every object above (and after its planted encounters), so that the
# near-circular population keeps the elements it has always had.


def log_uniform(low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def semi_major_axis(period_hours):
    """Semi-major axis (km) of a two-body orbit of the given period (h)."""
    n = 2.0 * math.pi / (period_hours * 3600.0)
    return (MU / n**2) ** (1.0 / 3.0)


def apsides_orbit(perigee_altitude, apogee_altitude):
    """(a km, e) of an orbit with the given perigee and apogee altitudes (km)."""
    r_p, r_a = EARTH_RADIUS + perigee_altitude, EARTH_RADIUS + apogee_altitude
    return 0.5 * (r_p + r_a), (r_a - r_p) / (r_a + r_p)


def eccentric_body(name, numbers, design, a, e, i, perigee, b_star):
    """A body at a random node and mean anomaly; the mean-motion derivative follows B*."""
    return Body(name, catalog_number(*numbers), design, epoch_before_window(), a, e, i, rng.uniform(0, 360),
                perigee, rng.uniform(0, 360), b_star, b_star * rng.uniform(0.005, 0.05))


# Rocket bodies left in geostationary transfer orbit: name, inclination range (deg),
# catalog number range, launch years, count. Perigees 200-700 km, apogees near the
# geostationary altitude.
GTO_ROCKET_BODIES = [
    ("ARIANE 5 R/B", (3.0, 7.0), (24000, 58000), (1997, 2023), 20),
    ("FALCON 9 R/B", (20.0, 28.5), (40000, 59000), (2014, 2024), 16),
    ("CZ-3B R/B", (18.0, 28.5), (25000, 59000), (1997, 2024), 18),
    ("ATLAS 5 CENTAUR R/B", (20.0, 27.0), (28000, 58000), (2003, 2024), 6),
    ("H-2A R/B", (22.0, 28.5), (26000, 56000), (2002, 2023), 4),
    ("GSLV R/B", (19.0, 21.0), (27000, 58000), (2001, 2023), 3),
    ("DELTA 4 R/B", (24.0, 27.0), (27000, 45000), (2002, 2019), 3),
]

# Fragments of break-ups in transfer orbit: name, inclination range (deg), catalog number
# range, launch designator of the parent (None: fragments of many launches, 1997-2023),
# count. Their apogees spread below the geostationary altitude.
GTO_DEBRIS = [
    ("ATLAS 5 CENTAUR DEB", (26.0, 28.0), (44000, 59000), "09047", 18),
    ("CZ-3B DEB", (24.0, 28.5), (40000, 59000), "12008", 14),
    ("ARIANE 5 DEB", (4.0, 7.0), (30000, 59000), None, 10),
    ("DELTA 2 DEB", (25.0, 28.5), (20000, 40000), "96006", 8),
]


def gto():
    """Rocket bodies and debris in geostationary transfer orbit."""
    bodies, fragments = [], []
    for name, inclinations, numbers, years, count in GTO_ROCKET_BODIES:
        for _ in range(count):
            a, e = apsides_orbit(rng.uniform(200.0, 700.0), rng.uniform(35300.0, 36300.0))
            bodies.append(eccentric_body(name, numbers, designator(*years, piece_letters=1), a, e,
                                         rng.uniform(*inclinations), rng.uniform(0, 360), log_uniform(1e-4, 2e-3)))
    for name, inclinations, numbers, launch, count in GTO_DEBRIS:
        for _ in range(count):
            a, e = apsides_orbit(rng.uniform(200.0, 700.0), rng.uniform(30000.0, 36500.0))
            design = designator(1997, 2023, 2) if launch is None else designator(0, 0, rng.choice([2, 3]), launch)
            fragments.append(eccentric_body(name, numbers, design, a, e, rng.uniform(*inclinations),
                                            rng.uniform(0, 360), log_uniform(3e-4, 8e-3)))
    return bodies, fragments


def molniya():
    """Molniya-type orbits: 63.4 deg, half a sidereal day, perigee 400-1000 km in the south
    (argument of perigee near 270 deg): the satellites and their launchers' upper stages."""
    series = [("MOLNIYA 1-{}", 14, (40, 93), (10000, 26000)), ("MOLNIYA 3-{}", 8, (30, 53), (13000, 27000)),
              ("MERIDIAN {}", 4, (1, 9), (28900, 45000)), ("SL-6 R/B(2)", 10, None, (10000, 28000))]
    bodies = []
    for pattern, count, serials, numbers in series:
        for _ in range(count):
            name = pattern if serials is None else unique_name(lambda: pattern.format(rng.randint(*serials)))
            a = semi_major_axis(11.967 + rng.gauss(0.0, 0.05))
            e = 1.0 - (EARTH_RADIUS + rng.uniform(400.0, 1000.0)) / a
            bodies.append(eccentric_body(name, numbers, designator(1975, 2022), a, e, 63.4 + rng.gauss(0.0, 0.6),
                                         270.0 + rng.gauss(0.0, 6.0), log_uniform(5e-5, 1e-3)))
    return bodies


def tundra(count=6):
    """Tundra orbits: 63.4 deg, one sidereal day, e 0.25-0.30, apogee in the north."""
    names = ["COSMOS 2518", "COSMOS 2541", "COSMOS 2546", "COSMOS 2552", "SIRIUS 1", "SIRIUS 3"]
    bodies = []
    for k in range(count):
        used_names.add(names[k])
        bodies.append(eccentric_body(names[k], (25000, 59000), designator(2000, 2022), semi_major_axis(23.934),
                                     rng.uniform(0.25, 0.30), 63.4 + rng.gauss(0.0, 0.3),
                                     270.0 + rng.gauss(0.0, 3.0), 0.0))
    return bodies


def heo_science():
    """Science missions on highly eccentric orbits: perigee 2000-8000 km and apogee
    110,000-150,000 km up (e 0.78-0.90)."""
    missions = [("XMM-NEWTON", 70.0), ("INTEGRAL", 55.0), ("CXO", 65.0), ("MMS 1", 28.0), ("MMS 2", 28.0),
                ("CLUSTER II-FM5", 90.0), ("CLUSTER II-FM7", 90.0), ("THEMIS A", 10.0)]
    bodies = []
    for name, inclination in missions:
        used_names.add(name)
        a, e = apsides_orbit(rng.uniform(2000.0, 8000.0), rng.uniform(110000.0, 150000.0))
        bodies.append(eccentric_body(name, (25000, 59000), designator(1999, 2015), a, e,
                                     inclination + rng.gauss(0.0, 3.0), rng.uniform(0, 360), log_uniform(1e-6, 1e-5)))
    return bodies


def eccentric():
    return [*gto(), molniya(), tundra(), heo_science()]


# ---- planted encounters ------------------------------------------------------------------


def sub(p, q):
    return [p[0] - q[0], p[1] - q[1], p[2] - q[2]]


def norm(v):
    return math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)


def unit(v):
    n = norm(v)
    return [v[0] / n, v[1] / n, v[2] / n]


def state_at(tle, days):
    s = tle.get_state_at_epoch(time.Epoch.from_days_since_1950(days, enums.TimeSystem.UTC))
    p, v = s.position, s.velocity
    return [p.x, p.y, p.z], [v.x, v.y, v.z]


def solve3(m, b):
    """Solution of the 3x3 system m x = b (Cramer's rule)."""
    def det(a):
        return (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
                - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
                + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    d = det(m)
    out = []
    for c in range(3):
        mc = [row[:] for row in m]
        for r in range(3):
            mc[r][c] = b[r]
        out.append(det(mc) / d)
    return out


def plant(first, second, when, miss, coplanar=False, true_anomaly=None, below=False):
    """Moves `second` (its node, mean anomaly and semi-major axis at its own epoch) so that
    at `when` (days since 1950) it stands `miss` km from `first`, across their relative
    velocity, above it (away from the Earth) or `below` it. The other elements of `second`
    stay as drawn, except that a given `true_anomaly` (deg) sets its argument of perigee so
    that it passes there at that true anomaly. Of the two planes of its inclination through
    that point, a coplanar encounter takes the one nearer to the plane of `first`, a
    crossing one either at random."""
    r_a, v_a = state_at(first.tle(), when)
    # First guess from two-body geometry: the plane of the given inclination through the
    # target direction, and the argument of latitude there.
    rad = norm(r_a)
    declination = math.degrees(math.asin(r_a[2] / rad))
    right_ascension = math.degrees(math.atan2(r_a[1], r_a[0]))
    i = second.i
    s = max(-1.0, min(1.0, math.sin(math.radians(declination)) / math.sin(math.radians(i))))
    def node_of(u):
        return right_ascension - math.degrees(math.atan2(math.cos(math.radians(i)) * math.sin(math.radians(u)),
                                                         math.cos(math.radians(u))))

    branches = [math.degrees(math.asin(s)), 180.0 - math.degrees(math.asin(s))]
    if coplanar:
        h = [r_a[1] * v_a[2] - r_a[2] * v_a[1], r_a[2] * v_a[0] - r_a[0] * v_a[2], r_a[0] * v_a[1] - r_a[1] * v_a[0]]
        node_first = math.degrees(math.atan2(h[0], -h[1]))
        u = min(branches, key=lambda b: abs((node_of(b) - node_first + 180.0) % 360.0 - 180.0))
    else:
        u = rng.choice(branches)
    node = node_of(u)
    if true_anomaly is not None:
        second.perigee = (u - true_anomaly) % 360.0
    nu = u - second.perigee
    second.a = rad * (1.0 + second.e * math.cos(math.radians(nu))) / (1.0 - second.e**2)
    dt = when - second.epoch
    node_rate, perigee_rate, anomaly_rate = secular_rates(second.a, second.e, i)
    second.node = (node - node_rate * dt) % 360.0
    second.anomaly = (true_to_mean_anomaly(nu - perigee_rate * dt, second.e) - anomaly_rate * dt) % 360.0
    if true_anomaly is not None:
        # Near the perigee of an eccentric orbit the first-order rates leave the first guess
        # too far along the orbit for the Newton iteration: turn it to the target direction
        # first, the mean anomaly moving as dM = dnu (1 - e^2)^(3/2) / (1 + e cos nu)^2.
        for _ in range(20):
            r_b, v_b = state_at(second.tle(), when)
            h = [r_b[1] * v_b[2] - r_b[2] * v_b[1], r_b[2] * v_b[0] - r_b[0] * v_b[2], r_b[0] * v_b[1] - r_b[1] * v_b[0]]
            cross = [r_b[1] * r_a[2] - r_b[2] * r_a[1], r_b[2] * r_a[0] - r_b[0] * r_a[2], r_b[0] * r_a[1] - r_b[1] * r_a[0]]
            turn = math.atan2(sum(cross[k] * h[k] for k in range(3)) / norm(h), sum(r_b[k] * r_a[k] for k in range(3)))
            if abs(turn) < 1e-7:
                break
            ratio = (1.0 - second.e**2) ** 1.5 / (1.0 + second.e * math.cos(math.radians(true_anomaly))) ** 2
            second.anomaly = (second.anomaly + math.degrees(turn) * ratio) % 360.0

    offset = [0.0, 0.0, 0.0]
    for outer in range(3):
        for _ in range(12):
            r_b, v_b = state_at(second.tle(), when)
            target = [r_a[k] + offset[k] for k in range(3)]
            f = sub(r_b, target)
            if norm(f) < 1e-3:
                break
            steps = (1e-4, 1e-4, 1e-2)  # node, mean anomaly (deg), semi-major axis (km)
            jac = [[0.0] * 3 for _ in range(3)]
            for c, h in enumerate(steps):
                saved = (second.node, second.anomaly, second.a)
                if c == 0:
                    second.node += h
                elif c == 1:
                    second.anomaly += h
                else:
                    second.a += h
                r_h, _ = state_at(second.tle(), when)
                second.node, second.anomaly, second.a = saved
                for r in range(3):
                    jac[r][c] = (r_h[r] - r_b[r]) / h
            dx = solve3(jac, [-x for x in f])
            second.node = (second.node + dx[0]) % 360.0
            second.anomaly = (second.anomaly + dx[1]) % 360.0
            second.a += dx[2]
        # The miss vector at closest approach is perpendicular to the relative velocity:
        # take the radial direction with its relative-velocity part removed.
        r_b, v_b = state_at(second.tle(), when)
        w = unit(sub(v_b, v_a))
        radial = unit(r_a)
        d = sum(radial[k] * w[k] for k in range(3))
        across = unit([radial[k] - d * w[k] for k in range(3)])
        offset = [(-miss if below else miss) * x for x in across]


def closest_approach(tle_a, tle_b, start, end, step):
    """(distance km, days) of the smallest distance on a grid, refined by golden search."""
    def dist(t):
        return norm(sub(state_at(tle_a, t)[0], state_at(tle_b, t)[0]))
    n = int(round((end - start) / step))
    best = min((dist(start + k * step), start + k * step) for k in range(n + 1))
    lo, hi = best[1] - step, best[1] + step
    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(60):
        m1, m2 = hi - g * (hi - lo), lo + g * (hi - lo)
        if dist(m1) < dist(m2):
            hi = m2
        else:
            lo = m1
    t = 0.5 * (lo + hi)
    return dist(t), t


def plant_encounters(pop):
    """Plants the encounters; returns (first, second, planned instant, planned miss)."""
    shell_53, shell_70, shell_976, polar, sso, station, debris_list, nav, geo = pop

    def from_list(bodies, predicate=lambda b: True):
        return rng.choice([b for b in bodies if predicate(b) and not getattr(b, "planted", False)])

    def debris_at(altitude, family):
        """A fresh fragment of `family` whose orbit reaches `altitude`."""
        name, inclination, _, numbers, launch = next(f for f in DEBRIS_FAMILIES if f[0] == family)
        b = placed(name, catalog_number(*numbers), fragment_designator(launch),
                   EARTH_RADIUS + altitude, rng.uniform(2e-3, 8e-3), inclination + rng.gauss(0.0, 0.2),
                   0.0, 0.0, rng.uniform(0, 360), rng.uniform(2e-4, 1e-3), 2e-6)
        debris_list.append(b)
        return b

    plans = [
        # (first object, second object, hours into the window, miss km)
        (next(b for b in station if b.name == "ISS (ZARYA)"), debris_at(415.0, "COSMOS 2251 DEB"), 7.3, 3.2),
        (from_list(shell_53), debris_at(540.0, "FENGYUN 1C DEB"), 2.6, 0.6),
        (from_list(shell_976), from_list(sso), 11.8, 1.9),
        (from_list(polar), debris_at(1200.0, "SL-8 R/B"), 15.4, 4.7),
        (from_list(shell_70), debris_at(570.0, "IRIDIUM 33 DEB"), 19.9, 7.5),
        (from_list(sso), from_list(sso), 22.1, 0.25),
        (from_list(geo, lambda b: b.i < 0.1), from_list(geo, lambda b: b.i > 3.0), 13.0, 5.5),
    ]
    out = []
    for first, second, hours, miss in plans:
        first.planted = second.planted = True
        when = SCREEN_START + hours / 24.0
        plant(first, second, when, miss)
        out.append((first, second, when, miss))
    # A co-planar neighbour in the 53 deg shell: a spare satellite in the same plane,
    # slightly higher and a little eccentric, catching up with the one ahead of it.
    first = from_list(shell_53)
    second = Body(unique_name(lambda: f"STARLINK-{rng.randint(1000, 6999)}"), catalog_number(44000, 59000),
                  designator(23, 23), first.epoch, first.a, 1.1e-3, first.i, first.node, first.perigee,
                  first.anomaly, first.b_star, first.n_dot)
    first.planted = second.planted = True
    second.perigee = rng.uniform(0, 360)
    plant(first, second, SCREEN_START + 17.2 / 24.0, 2.4, coplanar=True)
    shell_53.append(second)
    out.append((first, second, SCREEN_START + 17.2 / 24.0, 2.4))
    return out


def at_true_anomaly(body, when, true_anomaly):
    """Sets the mean anomaly of `body` at its epoch so that at `when` (days since 1950) it
    stands near the given true anomaly (deg); first-order J2 rate of the mean anomaly."""
    _, _, anomaly_rate = secular_rates(body.a, body.e, body.i)
    body.anomaly = (true_to_mean_anomaly(true_anomaly, body.e) - anomaly_rate * (when - body.epoch)) % 360.0


def when_at_declination(body, when, declination):
    """The first instant (days since 1950) at or after `when` at which `body` crosses the
    given declination (deg): 10 s steps over four hours, then linear interpolation."""
    def offset(t):
        r, _ = state_at(body.tle(), t)
        return math.degrees(math.asin(r[2] / norm(r))) - declination

    step = 10.0 / 86400.0
    before = offset(when)
    for k in range(1, 1441):
        after = offset(when + k * step)
        if (before < 0.0) != (after < 0.0):
            return when + (k - after / (after - before)) * step
        before = after
    raise SystemExit(f"{body.name} does not reach declination {declination} deg")


# Encounters of eccentric objects inside the window 12:05-18:52 UTC of the screening day,
# near the eccentric object's perigee, where a 10-minute Hermite interpolation of its
# orbit is off by kilometres. Each: the first object's population, the eccentric object's
# population, hours after 2024-03-01 00:00 UTC, miss (km), the eccentric object's true
# anomaly there (deg), whether it passes below the first object, and the declination (deg)
# the encounter is moved to (the first crossing of it by the first object after that hour;
# a Molniya orbit keeps its perigee near 270 deg so only meets at far southern latitudes).
ECCENTRIC_PLANS = [
    ("sso", "gto rocket bodies", 17.3, 9.6, 1.0, True, 1.5),
    ("debris", "molniya", 15.0, 10.5, 2.0, False, -63.0),
    ("station", "gto debris", 16.4, 3.8, -4.0, False, -2.0),
    ("shell_70", "molniya", 17.3, 1.6, -1.0, True, -63.0),
    ("gto rocket bodies", "gto debris", 14.3, 2.9, 3.0, False, None),
]


def plant_eccentric_encounters(pop, ecc, plans=ECCENTRIC_PLANS):
    """Plants the encounters of eccentric objects; returns (first, second, planned instant,
    planned miss) for each."""
    names = ["shell_53", "shell_70", "shell_976", "polar", "sso", "station", "debris", "navigation", "geo",
             "gto rocket bodies", "gto debris", "molniya", "tundra", "heo"]
    groups = dict(zip(names, [*pop, *ecc]))
    out = []
    for first_group, second_group, hours, miss, true_anomaly, below, declination in plans:
        first = rng.choice([b for b in groups[first_group] if not getattr(b, "planted", False)])
        first.planted = True
        when = SCREEN_START + hours / 24.0
        if declination is not None:
            when = when_at_declination(first, when, declination)
        if first.e > 0.1:  # an eccentric first object meets near its own perigee too
            at_true_anomaly(first, when, 0.0)
        position = state_at(first.tle(), when)[0]
        r = norm(position)
        # The second object's plane must reach the meeting point.
        reach = abs(math.degrees(math.asin(position[2] / r))) + 0.5
        second = rng.choice([b for b in groups[second_group] if not getattr(b, "planted", False) and b.i > reach])
        second.planted = True
        # Keep the apogee of the eccentric object; its perigee comes to the meeting radius.
        apogee = second.a * (1.0 + second.e)
        second.e = (apogee - r) / (apogee + r * math.cos(math.radians(true_anomaly)))
        plant(first, second, when, miss, true_anomaly=true_anomaly, below=below)
        out.append((first, second, when, miss))
    return out


# ---- main --------------------------------------------------------------------------------

# The window 12:05-18:52 UTC of 2024-03-01 in which the eccentric encounters lie.
INTERPOLATION_WINDOW = (SCREEN_START + 725.0 / 1440.0, SCREEN_START + 1132.0 / 1440.0)


def interpolated_approach(tle_a, tle_b):
    """The closest approach (km) of two element sets over INTERPOLATION_WINDOW as their
    ephemerides at the 10-minute step give it (Ephemeris.get_close_approach), as text."""
    start, end = (time.Epoch.from_days_since_1950(t, enums.TimeSystem.UTC) for t in INTERPOLATION_WINDOW)
    step = time.TimeSpan.from_minutes(10.0)
    a, b = (bodies.Satellite.from_tle(t).get_ephemeris(start, end, step) for t in (tle_a, tle_b))
    found = a.get_close_approach(b, 100.0)
    return "none" if found is None else f"{found.distance:.3f} km at {found.epoch.to_iso()}"



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", default=str(Path(__file__).with_name("catalog.tle")))
    args = parser.parse_args()

    population = [*broadband(), sun_synchronous(), station_region(), debris(), navigation(), geostationary()]
    encounters = plant_encounters(population)
    eccentric_population = eccentric()
    encounters += plant_eccentric_encounters(population, eccentric_population)
    population += eccentric_population

    bodies = [b for group in population for b in group]
    rng.shuffle(bodies)
    text = []
    for b in bodies:
        line_1, line_2 = b.lines()
        text += [b.name, line_1, line_2]
    Path(args.output).write_text("\n".join(text) + "\n")
    print(f"wrote {len(bodies)} objects to {args.output}")

    # Check the encounters on the element sets read back from the written lines.
    written = {b.number: b for b in bodies}
    print("planted encounters (closest approach of the written element sets):")
    for first, second, when, miss in encounters:
        tle_a = elements.TLE.from_lines(*written[first.number].lines())
        tle_b = elements.TLE.from_lines(*written[second.number].lines())
        distance, t = closest_approach(tle_a, tle_b, when - 1.0 / 24.0, when + 1.0 / 24.0, 30.0 / 86400.0)
        iso = time.Epoch.from_days_since_1950(t, enums.TimeSystem.UTC).to_iso()
        line = (f"  {first.number:5d} {first.name:<20} {second.number:5d} {second.name:<20} "
                f"{iso}  {distance:6.3f} km (planned {miss} km)")
        if max(first.e, second.e) > 0.1:
            line += f", 10-minute ephemerides: {interpolated_approach(tle_a, tle_b)}"
        print(line)
        if abs(distance - miss) > 0.05:
            raise SystemExit(f"encounter {first.name} / {second.name} off its plan: {distance:.3f} km")


if __name__ == "__main__":
    main()
