"""Sensor frames of several sample-catalog objects seen together, built from python3-sgp4:
the truth of the association tests.

A frame is what one sensor records at one instant from one site: one observation per object
in view, along the line of sight from the site to the object's python3-sgp4 position
(exact), or turned off it by a few arcseconds in a random direction (noisy). Each
observation's id is its object's NORAD number, so "associated with its own object" reads
`association.observation_id == association.satellite_id` in a constellation keyed by NORAD
number. The site's TEME position is an input of the observations, taken from an
`Observatory`; the truth only needs the line of sight to start where the observation says.
"""

import math
import random

from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Sensor
from orvantis._orvantis.elements import TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
ARCSEC = 1.0 / 3600.0  # deg
GEO_MEAN_MOTION = (0.9, 1.1)  # revolutions per day


def unit(v):
    n = math.sqrt(sum(x * x for x in v))
    return tuple(x / n for x in v)


def angle_deg(a, b):
    return math.degrees(math.acos(max(-1.0, min(1.0, sum(x * y for x, y in zip(unit(a), unit(b)))))))


class Sky:
    """Every sample object's python3-sgp4 position at one UTC day count, seen from one site."""

    def __init__(self, rows, site, day_count):
        self.day_count = day_count
        self.epoch = Epoch.from_days_since_1950(day_count, TimeSystem.UTC)
        p = site.get_state_at_epoch(self.epoch).position
        self.site = (p.x, p.y, p.z)
        self.site_vector = p
        whole = math.floor(day_count)
        self.lines_of_sight = {}  # norad -> site-to-object vector (km)
        self.geo = set()
        up = unit(self.site)
        for norad, line_1, line_2 in rows.values():
            satrec = Satrec.twoline2rv(line_1, line_2, WGS72)
            err, r, _ = satrec.sgp4(DS50_JD + whole, day_count - whole)
            if err != 0:
                continue
            los = tuple(x - s for x, s in zip(r, self.site))
            # Above 10 deg over the geocentric horizon: well clear of the Earth's limb.
            if sum(x * y for x, y in zip(unit(los), up)) > math.sin(math.radians(10.0)):
                self.lines_of_sight[norad] = los
                if GEO_MEAN_MOTION[0] < satrec.no_kozai * 1440.0 / (2.0 * math.pi) < GEO_MEAN_MOTION[1]:
                    self.geo.add(norad)

    def nearest(self, centre, count, among=None):
        """The `count` objects in view nearest on the sky to object `centre` (itself first)."""
        pool = among if among is not None else self.lines_of_sight
        here = self.lines_of_sight[centre]
        return sorted(pool, key=lambda n: (angle_deg(self.lines_of_sight[n], here), n))[:count]

    def observation(self, norad, sensor, noise_arcsec=0.0, rng=None):
        """The observation of `norad` from the site, its direction turned by noise_arcsec."""
        u = unit(self.lines_of_sight[norad])
        if noise_arcsec:
            # A random direction perpendicular to u, turned by the noise angle.
            helper = (0.0, 0.0, 1.0) if abs(u[2]) < 0.9 else (1.0, 0.0, 0.0)
            e1 = unit((u[1] * helper[2] - u[2] * helper[1], u[2] * helper[0] - u[0] * helper[2],
                       u[0] * helper[1] - u[1] * helper[0]))
            e2 = (u[1] * e1[2] - u[2] * e1[1], u[2] * e1[0] - u[0] * e1[2], u[0] * e1[1] - u[1] * e1[0])
            phi = rng.uniform(0.0, 2.0 * math.pi)
            theta = math.radians(noise_arcsec * ARCSEC)
            u = tuple(math.cos(theta) * a + math.sin(theta) * (math.cos(phi) * b + math.sin(phi) * c)
                      for a, b, c in zip(u, e1, e2))
        o = Observation(sensor, self.epoch,
                        TopocentricElements(math.degrees(math.atan2(u[1], u[0])), math.degrees(math.asin(u[2]))),
                        self.site_vector)
        o.id = str(norad)
        return o

    def frame(self, norads, noise_arcsec=(0.0, 0.0), seed=0, sensor=None):
        """One sensor's observations of `norads`, each with noise drawn from noise_arcsec."""
        rng = random.Random(seed)
        sensor = sensor or Sensor(0.001)
        return [self.observation(n, sensor, rng.uniform(*noise_arcsec), rng) for n in norads]


def frames(skies, seed=1):
    """(description, norads) of frames drawn from each sky with a fixed seed: GEO neighbours
    (fields under a degree to a few degrees), LEO and mixed clusters of the 2-8 nearest
    objects, and 2-5 objects anywhere above the horizon (the whole sky)."""
    rng = random.Random(seed)
    out = []
    for k, sky in enumerate(skies):
        in_view = sorted(sky.lines_of_sight)
        geo = sorted(sky.geo)
        leo = [n for n in in_view if n not in sky.geo]
        for size in (2, 3, 5, 8):
            if len(geo) >= size:
                out.append((k, f"GEO cluster of {size}", sky.nearest(rng.choice(geo), size, among=geo)))
            out.append((k, f"LEO cluster of {size}", sky.nearest(rng.choice(leo), size, among=leo)))
            out.append((k, f"mixed cluster of {size}", sky.nearest(rng.choice(in_view), size)))
        for size in (2, 3, 3, 4, 5):
            out.append((k, f"{size} across the sky", rng.sample(in_view, size)))
    return out
