"""The screening and access reports on the shipped sample catalog against brute force:
python3-sgp4 propagates every object directly, and ca_oracle.py finds every close approach
under the threshold, the least and greatest separation of every pair that may stay within a
proximity threshold, and every pass above a minimum elevation (see its notes: it cannot miss
one).

The brute force of close approaches and proximity runs on the whole catalog over 12:05-18:52
UTC on 2024-03-01 (6 h 47 min, not a whole number of 10-minute steps); `python3
tests/python/ca_oracle.py` runs every report and cache variant on the whole day. Every
approach under the threshold must be reported and none above it, each at the true minimum's
distance within 1 m and epoch within 1 ms (where the objects pass faster than 10 m/s); every
pair within the proximity threshold all the window, and no other, with its least and
greatest separation within 1 m. On a part of the catalog every report (close approaches,
proximity, accesses; among all members, against one, satellite against satellite) runs in
every cache variant of ca_oracle.VARIANTS and must be exact in each. Smaller fixtures from the
same catalog show single faults: an approach in the last, shorter step of a window, pairs whose
mean apogee/perigee bands lie more than the threshold apart although they meet, eccentric
objects near their perigee, where a 10-minute interpolation of the orbit is kilometres off,
a slow geostationary approach a few centimetres under the threshold, greatest separations
between the epochs of the report's grid, and a pass that rises and sets between two samples
of the access search.
"""

import math
import os

import numpy as np
import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch

import ca_oracle

START_DS50 = ca_oracle.START_JD - ca_oracle.DS50_JD  # 2024-03-01 00:00 UTC
THRESHOLD = 10.0  # km
PROXIMITY = 500.0  # km
WINDOW = (725.0 / 1440.0, 1132.0 / 1440.0)  # 12:05 to 18:52, days after START
# The windows of the cache variants: WINDOW, and 07:41:00 to 04:13:20 the next day.
WINDOWS = {"asked": WINDOW, "shifted": ca_oracle.shifted(0.0, 1.0)}
# A part of the catalog on which every report runs in every cache variant: the pairs of the
# close-approach fixtures below, LEO neighbours within 500 km all day (three of them passing
# within 1-3 km) and geostationary ones, Molniya, GTO, Tundra and HEO objects, and a LEO
# satellite that rises above 30 deg from Boulder for 20 s between two samples a minute apart.
SUBSET = [58499, 37867, 44423, 48030, 48931, 52333, 49227, 50318, 36549, 39657, 44451, 19756, 58863, 11027,
          30269, 47939, 57813, 29988, 44733, 49522, 34675, 37428, 36625, 24442, 41802, 49948, 28270, 32161,
          50142]


@pytest.fixture(scope="module")
def catalog():
    return ca_oracle.read_catalog()


@pytest.fixture(scope="module")
def whole(catalog):
    """The brute force of the whole catalog over WINDOW."""
    return ca_oracle.Oracle(catalog, *WINDOW, workers=min(4, os.cpu_count() or 1))


def by_norad(catalog, *numbers):
    rows = {n: (n, l1, l2) for n, l1, l2 in catalog}
    return [rows[n] for n in numbers]


def epoch(days_after_start):
    return Epoch.from_days_since_1950(START_DS50 + days_after_start, TimeSystem.UTC)


def test_screening_of_the_sample_catalog_agrees_with_brute_force(catalog, whole):
    report, constellation, index, _, _ = ca_oracle.screen(catalog, *WINDOW, THRESHOLD)
    missed, invented, off, matched, truth = ca_oracle.compare(whole, report, constellation, index, THRESHOLD)
    assert len(truth) > 100  # the window is busy ...
    eccentric = [k for k in truth if max(whole.sats[k[0]].ecco, whole.sats[k[1]].ecco) > 0.1]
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


def test_a_slow_approach_just_under_the_threshold_is_reported(catalog):
    """Geostationary neighbours 49248 and 18330 pass 15.844 km apart on 2024-03-03 at under 2 m/s.
    SGP4's velocities are not exactly the rate of its positions, so the zero of dr . dv that
    locates the minimum lies about half a minute off it, where the separation is some 13 cm
    larger: a threshold 5 cm above the true minimum must still report it."""
    rows = by_norad(catalog, 49248, 18330)
    d, at = true_minimum(rows, 2.0, 3.0)
    assert d == pytest.approx(15.8443, abs=1e-4)
    for road, found in reports_of_the_pair(rows, 2.0, 3.0, d + 5e-5).items():
        assert len(found) == 1, road
        assert found[0].distance == pytest.approx(d, abs=1e-3), road
        # So slow a pass is flat: a second off the minimum moves the separation by 0.1 mm.
        assert (found[0].epoch.days_since_1950 - START_DS50 - at) * 86400.0 == pytest.approx(0.0, abs=1.0), road


def test_proximity_of_the_sample_catalog_agrees_with_brute_force(catalog, whole):
    truth = whole.proximity(PROXIMITY)
    assert sum(x.maximum <= PROXIMITY for x in truth.values()) > 100
    constellation, index = ca_oracle.constellation(catalog)
    events = constellation.get_proximity_report_vs_many(epoch(WINDOW[0]), epoch(WINDOW[1]), PROXIMITY).events
    tally = ca_oracle.Tally()
    ca_oracle.tally_proximity(tally, truth, events, index, WINDOW, lambda key: True, PROXIMITY, str)
    assert tally.failures == []
    assert tally.matched == tally.checked > 100


def proximity_reports_of_the_pair(rows, day0, day1, threshold):
    """The proximity events of the pair as the three roads report them."""
    a, b = (ca_oracle.satellite(row) for row in rows)
    single = a.get_proximity_report(b, epoch(day0), epoch(day1), threshold).events
    members = Constellation()
    members[b.id] = ca_oracle.satellite(rows[1])
    vs_one = members.get_proximity_report_vs_one(ca_oracle.satellite(rows[0]), epoch(day0), epoch(day1), threshold)
    both, _ = ca_oracle.constellation(rows)
    vs_many = both.get_proximity_report_vs_many(epoch(day0), epoch(day1), threshold)
    return {"single": single, "vs_one": vs_one.events, "vs_many": vs_many.events}


@pytest.mark.parametrize("primary, secondary", [(57813, 29988), (36625, 24442)], ids=["LEO", "GEO"])
def test_proximity_event_exactly_when_the_greatest_separation_is_within(catalog, primary, secondary):
    """The greatest separation lies between the epochs of the report's 10-minute grid (LEO
    neighbours: 0.6 km above the greatest on the grid; geostationary ones: 12 m): a threshold
    under it gives no event, one just above it an event with both extremes."""
    rows = by_norad(catalog, primary, secondary)
    oracle = ca_oracle.Oracle(rows, *WINDOW)
    true = oracle.extremes(0, 1)
    span = oracle.offsets[-1]
    on_grid = oracle.separations(0, 1, np.append(np.arange(0.0, span, 600.0), span)).max()
    assert true.maximum - on_grid > 0.01
    below, above = 0.5 * (true.maximum + on_grid), true.maximum + 0.002
    for road, events in proximity_reports_of_the_pair(rows, *WINDOW, below).items():
        assert events == [], road
    for road, events in proximity_reports_of_the_pair(rows, *WINDOW, above).items():
        assert len(events) == 1, road
        assert events[0].minimum_distance == pytest.approx(true.minimum, abs=1e-3), road
        assert events[0].maximum_distance == pytest.approx(true.maximum, abs=1e-3), road


@pytest.fixture(scope="module")
def subset(catalog):
    """The SUBSET rows and their brute force over each of WINDOWS."""
    rows = by_norad(catalog, *SUBSET)
    return rows, {name: ca_oracle.Oracle(rows, *window) for name, window in WINDOWS.items()}


def test_the_subset_holds_every_kind_of_event(subset):
    rows, oracles = subset
    norad = [n for n, _, _ in rows]
    for name, oracle in oracles.items():
        truth = oracle.truth(THRESHOLD)
        eccentric = [k for k in truth if max(oracle.sats[k[0]].ecco, oracle.sats[k[1]].ecco) > 0.1]
        assert len(truth) >= 6 and len(eccentric) >= 3, name
        within = [k for k, x in oracle.proximity(PROXIMITY).items() if x.maximum <= PROXIMITY]
        assert len(within) >= 5, name
        passes = oracle.passes(ca_oracle.SITES, sorted({m for m, _ in ca_oracle.ACCESS_CASES}))
        for k in range(len(rows)):  # every object passes somewhere, deep-space ones included
            assert any(passes[(k, s, 0.0)].above for s in range(len(ca_oracle.SITES))), norad[k]
    # 50142 above 30 deg from Boulder from 16:29:28.13 for 20.3 s, between two samples of the
    # oracle (and of the access search: a minute apart from the window's start).
    oracle = oracles["asked"]
    k = norad.index(50142)
    short = [(a, b) for a, b in passes_of(oracle, k, 0, 30.0) if b - a < 60.0]
    assert len(short) == 1
    a, b = short[0]
    assert b - a == pytest.approx(20.3, abs=0.1)
    assert math.floor(a / 60.0) == math.floor(b / 60.0)


def passes_of(oracle, k, site, min_el):
    return oracle.passes(ca_oracle.SITES, sorted({m for m, _ in ca_oracle.ACCESS_CASES}))[(k, site, min_el)].above


@pytest.mark.parametrize("variant", ca_oracle.VARIANTS, ids=[v.name for v in ca_oracle.VARIANTS])
def test_every_report_is_exact_whatever_is_cached(subset, variant):
    rows, oracles = subset
    window, oracle = WINDOWS[variant.window], oracles[variant.window]
    truth = oracle.truth(THRESHOLD)
    results = ca_oracle.check_approaches(rows, oracle, window, variant, THRESHOLD, sorted({i for k in truth for i in k}))
    results.update(ca_oracle.check_proximity(rows, oracle, window, variant, PROXIMITY))
    results.update(ca_oracle.check_access(rows, oracle, window, variant, range(len(rows))))
    for road, tally in results.items():
        assert tally.failures == [], road
        assert tally.matched == tally.checked > 0, road
