"""The shipped sample catalog examples/data/catalog.tle (written by make_catalog.py).

It must load whole as a catalog, cover the orbit regimes the demo screens (eccentric ones
included), and hold the planted encounters: each pair is checked with python-sgp4, which reads the lines straight
from the file, so neither the catalog reader nor the package's propagator is the judge.
"""

import math
from pathlib import Path

import numpy as np
import pytest
from sgp4.api import Satrec

from orvantis._orvantis import catalogs

SAMPLE = Path(__file__).resolve().parents[2] / "examples" / "data" / "catalog.tle"
SCREEN_START_JD = 2460370.5  # 2024-03-01 00:00 UTC
DS50_JD = 2433281.5

# The encounters make_catalog.py plants: catalog numbers, hours after 2024-03-01 00:00 UTC,
# miss distance (km).
PLANTED = [
    (25544, 37258, 7.3, 3.2),  # ISS (ZARYA) / COSMOS 2251 DEB
    (46522, 31281, 2.6, 0.6),  # broadband 53 deg / FENGYUN 1C DEB
    (53499, 48744, 11.8, 1.9),  # broadband 97.6 deg / sun-synchronous
    (58824, 12159, 15.4, 4.7),  # polar broadband / SL-8 R/B
    (49065, 37397, 19.9, 7.5),  # broadband 70 deg / IRIDIUM 33 DEB
    (37666, 37867, 22.1, 0.25),  # two sun-synchronous satellites
    (36166, 38611, 13.0, 5.5),  # geostationary slot / drifting transtage debris
    (44733, 49522, 17.2, 2.4),  # co-planar neighbours in the 53 deg shell
    (36549, 39657, 17.95, 9.6),  # sun-synchronous / GTO rocket body near perigee
    (44451, 19756, 15.31, 10.5),  # debris fragment / Molniya satellite near perigee
    (50580, 22916, 17.06, 3.8),  # small satellite near the station / GTO fragment near perigee
    (58863, 11027, 18.48, 1.6),  # broadband 70 deg / Molniya satellite near perigee
    (30269, 47939, 14.3, 2.9),  # GTO rocket body / GTO fragment, both near perigee
]


@pytest.fixture(scope="module")
def groups():
    lines = SAMPLE.read_text().split("\n")
    assert lines[-1] == ""
    lines = lines[:-1]
    assert len(lines) % 3 == 0
    return {int(Satrec.twoline2rv(lines[i + 1], lines[i + 2]).satnum): tuple(lines[i : i + 3])
            for i in range(0, len(lines), 3)}


@pytest.fixture(scope="module")
def catalog():
    return catalogs.TLECatalog.from_tle_file(str(SAMPLE))


def test_sample_loads_whole_and_stays_small(catalog, groups):
    assert SAMPLE.stat().st_size < 1_000_000
    assert 2000 <= catalog.count == len(groups)  # catalogue numbers are unique too
    for key in catalog.keys():
        tle = catalog[key]
        name, line_1, line_2 = groups[tle.norad_id]
        assert tle.name == name.strip() != ""
        assert tle.lines == (line_1, line_2)  # the writer's lines read back unchanged


def test_sample_covers_the_orbit_regimes(catalog):
    tles = [catalog[k] for k in catalog.keys()]
    epochs = [t.epoch.days_since_1950 + DS50_JD for t in tles]
    assert SCREEN_START_JD - 2.0 <= min(epochs) and max(epochs) <= SCREEN_START_JD
    perigee_altitudes = np.array([t.periapsis - 6378.135 for t in tles])
    apogee_altitudes = np.array([t.apoapsis - 6378.135 for t in tles])
    inclinations = np.array([t.inclination for t in tles])
    leo = apogee_altitudes < 2000.0
    meo = (perigee_altitudes > 18000.0) & (apogee_altitudes < 25000.0)
    geo = np.abs((perigee_altitudes + apogee_altitudes) / 2 - 35786.0) < 500.0
    assert leo.sum() > 1500 and meo.sum() >= 50 and geo.sum() >= 100
    assert perigee_altitudes.min() > 200.0
    for inclination in (51.6, 53.0, 70.0, 87.9, 97.6):
        assert (np.abs(inclinations - inclination) < 0.1).sum() >= 100, inclination
    # The eccentric classes, about 6 % of the catalog as of today's public one.
    eccentricities = np.array([t.eccentricity for t in tles])
    gto = (perigee_altitudes < 1000.0) & (apogee_altitudes > 30000.0) & (inclinations < 30.0)
    molniya = (perigee_altitudes < 1000.0) & (np.abs(apogee_altitudes - 39700.0) < 1500.0)
    tundra = (np.abs(inclinations - 63.4) < 1.5) & (eccentricities > 0.2) & (eccentricities < 0.35)
    heo = (perigee_altitudes > 2000.0) & (apogee_altitudes > 100000.0)
    assert gto.sum() >= 100 and molniya.sum() >= 30 and tundra.sum() >= 5 and heo.sum() >= 5
    assert np.all(np.abs(inclinations[molniya] - 63.4) < 1.5)
    assert 0.05 < (eccentricities > 0.1).mean() < 0.07
    b_stars = np.array([t.b_star for t in np.array(tles)[leo]])
    assert np.median(np.abs(b_stars)) == pytest.approx(2e-4, rel=0.9)


def distance_km(sat_a, sat_b, jd):
    e_a, r_a, _ = sat_a.sgp4(jd, 0.0)
    e_b, r_b, _ = sat_b.sgp4(jd, 0.0)
    assert e_a == 0 and e_b == 0
    return math.dist(r_a, r_b)


@pytest.mark.parametrize("first, second, hours, miss", PLANTED, ids=[f"{a}-{b}" for a, b, *_ in PLANTED])
def test_planted_encounter_passes_at_its_miss_distance(groups, first, second, hours, miss):
    sat_a = Satrec.twoline2rv(*groups[first][1:])
    sat_b = Satrec.twoline2rv(*groups[second][1:])
    # Closest approach within 20 minutes of the planned instant: a one-second grid, then a
    # parabola through the smallest sample and its neighbours.
    center = SCREEN_START_JD + hours / 24.0
    offsets = np.arange(-1200, 1201) / 86400.0
    d = np.array([distance_km(sat_a, sat_b, center + t) for t in offsets])
    k = int(np.clip(np.argmin(d), 1, len(d) - 2))
    d2 = d[k - 1 : k + 2] ** 2
    a = 0.5 * (d2[0] + d2[2]) - d2[1]
    b = 0.5 * (d2[2] - d2[0])
    closest = math.sqrt(max(d2[1] - b * b / (4 * a), 0.0)) if a > 0 else d[k]
    assert closest == pytest.approx(miss, abs=0.05)
    assert abs(offsets[k] * 86400.0) < 120.0  # at the planned instant, within two minutes
