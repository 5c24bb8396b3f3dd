"""Close-approach screening of the shipped sample catalog against brute force: python3-sgp4
propagates every object directly and every approach under the threshold is found by the
search of ca_oracle.py, which cannot miss one (see its notes).

The brute force runs on the whole catalog over 12:05-18:52 UTC on 2024-03-01 (6 h 47 min,
not a whole number of 10-minute steps); `python3 tests/python/ca_oracle.py` runs the whole
day. Every approach under the threshold must be reported and none above it, each at the
true minimum's distance within 1 m and epoch within 1 ms (where the objects pass faster
than 10 m/s). Smaller fixtures from the same catalog show single faults: an approach in the
last, shorter step of a window, pairs whose mean apogee/perigee bands lie more than the
threshold apart although they meet, and eccentric objects near their perigee, where a
10-minute interpolation of the orbit is kilometres off.
"""

import math
import os

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan

import ca_oracle

START_DS50 = ca_oracle.START_JD - ca_oracle.DS50_JD  # 2024-03-01 00:00 UTC
THRESHOLD = 10.0  # km
WINDOW = (725.0 / 1440.0, 1132.0 / 1440.0)  # 12:05 to 18:52, days after START


@pytest.fixture(scope="module")
def catalog():
    return ca_oracle.read_catalog()


def by_norad(catalog, *numbers):
    rows = {n: (n, l1, l2) for n, l1, l2 in catalog}
    return [rows[n] for n in numbers]


def epoch(days_after_start):
    return Epoch.from_days_since_1950(START_DS50 + days_after_start, TimeSystem.UTC)


def test_screening_of_the_sample_catalog_agrees_with_brute_force(catalog):
    report, constellation, index, _, _ = ca_oracle.screen(catalog, *WINDOW, THRESHOLD)
    oracle = ca_oracle.Oracle(catalog, *WINDOW, workers=min(4, os.cpu_count() or 1))
    missed, invented, off, matched, truth = ca_oracle.compare(oracle, report, constellation, index, THRESHOLD)
    assert len(truth) > 100  # the window is busy ...
    eccentric = [k for k in truth if max(oracle.sats[k[0]].ecco, oracle.sats[k[1]].ecco) > 0.1]
    assert len(eccentric) >= 5  # ... eccentric orbits included
    assert missed == []
    assert invented == []
    assert off == []


def true_minimum(rows, day0, day1):
    """(km, days after START) of the smallest direct separation of two element sets."""
    oracle = ca_oracle.Oracle(rows, day0, day1)
    found, _ = oracle.approaches(2.0 * THRESHOLD)
    return found[(0, 1)].distance, day0 + found[(0, 1)].seconds / 86400.0


def reports_of_the_pair(rows, day0, day1, threshold):
    """The approach of the pair as the three screening roads report it: satellite against
    satellite, constellation against one, constellation among all."""
    tles = [TLE.from_lines(l1, l2) for _, l1, l2 in rows]
    a, b = Satellite.from_tle(tles[0]), Satellite.from_tle(tles[1])
    single = a.get_close_approach(b, epoch(day0), epoch(day1), threshold)
    members = Constellation()
    members[b.id] = Satellite.from_tle(tles[1])
    vs_one = members.get_ca_report_vs_one(Satellite.from_tle(tles[0]), epoch(day0), epoch(day1), threshold)
    both = Constellation()
    for t in tles:
        both[t.id] = Satellite.from_tle(t)
    vs_many = both.get_ca_report_vs_many(epoch(day0), epoch(day1), threshold)
    return {"single": [single] if single else [], "vs_one": vs_one.close_approaches,
            "vs_many": vs_many.close_approaches}


def assert_reported_at(found, road, d, at):
    """One approach, at the true minimum (d km, `at` days after START) to 1 m and 1 ms."""
    assert len(found) == 1, road
    assert found[0].distance == pytest.approx(d, abs=1e-3), road
    assert (found[0].epoch.days_since_1950 - START_DS50 - at) * 86400.0 == pytest.approx(0.0, abs=1e-3), road


def test_approach_in_the_last_shorter_step_of_a_window_is_found(catalog):
    # 0.28 km at 18:48:55, three minutes before the window ends at 18:52; the last full
    # 10-minute step from 12:05 ends at 18:45.
    rows = by_norad(catalog, 58499, 37867)
    d, at = true_minimum(rows, *WINDOW)
    assert d < 0.3 and WINDOW[1] - 7.0 / 1440.0 < at < WINDOW[1]
    for road, found in reports_of_the_pair(rows, *WINDOW, 1.0).items():
        assert_reported_at(found, road, d, at)


@pytest.mark.parametrize("primary, secondary", [(44423, 48030), (48931, 52333), (49227, 50318)])
def test_pairs_whose_mean_apsides_lie_apart_are_screened(catalog, primary, secondary):
    """Their mean apogee/perigee bands lie more than 10 km apart, yet short-periodic terms
    bring them within 10 km (8.6, 9.0 and 9.9 km) during the day."""
    rows = by_norad(catalog, primary, secondary)
    sats = [Satrec.twoline2rv(l1, l2) for _, l1, l2 in rows]
    radius = 6378.135  # km (WGS-72)
    apo = [s.a * (1.0 + s.ecco) * radius for s in sats]
    peri = [s.a * (1.0 - s.ecco) * radius for s in sats]
    assert max(peri[0] - apo[1], peri[1] - apo[0]) > THRESHOLD
    d, at = true_minimum(rows, 0.0, 1.0)
    assert d < THRESHOLD
    for road, found in reports_of_the_pair(rows, 0.0, 1.0, THRESHOLD).items():
        assert_reported_at(found, road, d, at)


# Encounters make_catalog.py plants near the perigee of an eccentric object (the second):
# 10-minute ephemerides from 12:05 put the first pair 11.3 km apart, the second 6.3 km.
ECCENTRIC = [
    (36549, 39657, 9.60),  # sun-synchronous satellite / GTO rocket body: found only on the propagator
    (44451, 19756, 10.50),  # debris fragment / Molniya satellite: not an approach under 10 km
    (58863, 11027, 1.60),  # broadband satellite / Molniya satellite (interpolated: 7.2 km)
    (30269, 47939, 2.90),  # two GTO objects, both near perigee
]


@pytest.mark.parametrize("primary, secondary, miss", ECCENTRIC, ids=[f"{a}-{b}" for a, b, _ in ECCENTRIC])
def test_eccentric_encounters_are_reported_as_propagated(catalog, primary, secondary, miss):
    rows = by_norad(catalog, primary, secondary)
    d, at = true_minimum(rows, *WINDOW)
    assert d == pytest.approx(miss, abs=0.01)
    for road, found in reports_of_the_pair(rows, *WINDOW, THRESHOLD).items():
        if d < THRESHOLD:
            assert_reported_at(found, road, d, at)
        else:
            assert found == [], road
