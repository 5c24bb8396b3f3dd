"""Screening reports answer for the window asked for, whatever ephemeris the satellites
cache: a cache reaching past either end of the window, a window inside a cached day, a
cache on a coarser grid, and the order in which members were added. Truth: python3-sgp4,
brute force of the separation (ca_oracle.py) and of the elevation (test_access_brute_force.py).
"""

import pytest

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan

from screening_fixtures import (ACCESS_END, ACCESS_SITE, ACCESS_START, MINUTE, assert_at, assert_passes, catalog_rows,
                                epoch, satellite, truth)

TEN_MINUTES = TimeSpan.from_minutes(10.0)


@pytest.fixture(scope="module")
def rows():
    return catalog_rows()


def three_roads(a, b, start, end, threshold):
    """The pair's approaches as the satellite, the constellation against one and the
    constellation among all report them, with `a` as the primary where the road allows.
    `a` and `b` keep their caches: the constellations hold copies sharing them."""
    single = a.get_close_approach(b, start, end, threshold)
    members = Constellation()
    members[b.id] = b
    vs_one = members.get_ca_report_vs_one(a, start, end, threshold).close_approaches
    both = Constellation()
    both[a.id], both[b.id] = a, b
    vs_many = both.get_ca_report_vs_many(start, end, threshold).close_approaches
    return {"single": [single] if single else [], "vs_one": vs_one, "vs_many": vs_many}


# ---------------------------------------------------------------- a cache wider than the window

WINDOW = ((7 * 60 + 41) * MINUTE, 1.0 + (4 * 60 + 13 + 20 / 60) * MINUTE)  # 07:41:00 to 04:13:20 next day


@pytest.mark.parametrize("cached", [(0.0, 1.0), (-1.0, 0.0)], ids=["to end + 1 day", "from start - 1 day"])
def test_a_cache_reaching_past_the_window_does_not_widen_it(rows, cached):
    """46498 / 58499 pass 5.299 km apart at 02:19:16 inside the window and 1.759 km apart at
    06:16:34, after its end: a cache reaching there must not bring that pass in, nor one
    starting a day early change the answer."""
    pair = [rows[46498], rows[58499]]
    day0, day1 = WINDOW
    inside = truth(pair, day0, day1, 10.0)[(0, 1)]
    assert inside.distance == pytest.approx(5.299, abs=1e-3)
    after = truth(pair, day1, day1 + 0.25, 4.0)[(0, 1)]  # the closer pass, after the end
    assert after.distance < 4.0

    start, end = epoch(day0), epoch(day1)
    a, b = satellite(pair[0]), satellite(pair[1])
    for s in (a, b):
        s.get_ephemeris(epoch(day0 + cached[0]), epoch(day1 + cached[1]), TEN_MINUTES)
    for road, found in three_roads(a, b, start, end, 4.0).items():
        assert found == [], road
    for road, found in three_roads(a, b, start, end, 6.0).items():
        assert len(found) == 1, road
        assert (found[0].primary_id, found[0].secondary_id) in ((a.id, b.id), (b.id, a.id)), road
        assert_at(found[0], inside, day0, road)

    # A proximity event spans the window, not the cache.
    members, both = Constellation(), Constellation()
    members[b.id] = b
    both[a.id], both[b.id] = a, b
    events = (a.get_proximity_report(b, start, end, 1.0e5).events
              + members.get_proximity_report_vs_one(a, start, end, 1.0e5).events
              + both.get_proximity_report_vs_many(start, end, 1.0e5).events)
    assert len(events) == 3
    for e in events:
        assert (e.start_epoch.days_since_1950, e.end_epoch.days_since_1950) == pytest.approx(
            (start.days_since_1950, end.days_since_1950), abs=1e-10)


# ---------------------------------------------------------------- a window inside a cached span


def test_a_window_inside_the_target_s_cached_day_is_screened(rows):
    """The ISS passes 37258 3.199 km apart at 07:17:59; a report over 06:00 to 18:00 finds
    it whether the ISS caches the whole day or nothing."""
    pair = [rows[25544], rows[37258]]
    found = truth(pair, 0.25, 0.75, 10.0)[(0, 1)]
    assert found.distance == pytest.approx(3.199, abs=1e-3)
    assert 0.25 + found.seconds / 86400.0 == pytest.approx((7 * 60 + 17 + 59 / 60) * MINUTE, abs=1.0 / 86400.0)

    reports = {}
    for case in ("cached day", "fresh"):
        iss = satellite(pair[0])
        if case == "cached day":
            iss.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)
            day = Constellation()
            day["debris"] = satellite(pair[1])
            over_day = day.get_ca_report_vs_one(iss, epoch(0.0), epoch(1.0), 4.0).close_approaches
            assert len(over_day) == 1
        members = Constellation()
        members["debris"] = satellite(pair[1])
        reports[case] = members.get_ca_report_vs_one(iss, epoch(0.25), epoch(0.75), 4.0).close_approaches
    for case, found_by in reports.items():
        assert len(found_by) == 1, case
        assert_at(found_by[0], found, 0.25, case)
    assert (reports["cached day"][0].distance, reports["cached day"][0].epoch.days_since_1950) == (
        reports["fresh"][0].distance, reports["fresh"][0].epoch.days_since_1950)


def test_members_cached_over_other_spans_are_screened_in_either_order(rows):
    """The ISS caches [start - 1 day, end + 1 day], 37258 nothing: the approach is found
    with the ISS as the primary and as the secondary of the pair search."""
    pair = [rows[25544], rows[37258]]
    found = truth(pair, 0.0, 1.0, 10.0)[(0, 1)]
    roles = set()
    for attempt in range(40):
        iss, debris = satellite(pair[0]), satellite(pair[1])
        iss.get_ephemeris(epoch(-1.0), epoch(2.0), TEN_MINUTES)
        c = Constellation()
        first, second = (iss, debris) if attempt % 2 == 0 else (debris, iss)
        c[first.id], c[second.id] = first, second
        approaches = c.get_ca_report_vs_many(epoch(0.0), epoch(1.0), 4.0).close_approaches
        assert len(approaches) == 1, attempt
        assert_at(approaches[0], found, 0.0, attempt)
        roles.add((attempt % 2, approaches[0].primary_id == iss.id))
        if len(roles) == 4:
            break
    # Both insertion orders, and the ISS in both roles (member order is the map's own).
    assert {r[1] for r in roles} == {True, False} and {r[0] for r in roles} == {0, 1}


# ---------------------------------------------------------------- coarse caches


@pytest.mark.parametrize("cached_days", [1.0, 2.0], ids=["the day", "two days"])
def test_members_cached_at_60_minutes_are_screened_on_the_propagators(rows, cached_days):
    """Hermite interpolation over 60 minutes is hundreds of km off in low orbit; 38584 /
    42224 (2.285 km at 11:34:26) and 37867 / 58499 (0.281 km at 18:48:54; 3.275 km at
    01:55 next day, after the window) are reported as they are."""
    four = [rows[n] for n in (38584, 42224, 37867, 58499)]
    expected = truth(four, 0.0, 1.0, 10.0)
    assert sorted(expected) == [(0, 1), (2, 3)]
    assert [round(expected[k].distance, 3) for k in sorted(expected)] == [2.285, 0.281]
    c = Constellation()
    index = {}
    for k, row in enumerate(four):
        s = satellite(row)
        c[s.id] = s
        index[s.id] = k
    c.cache_ephemeris(epoch(0.0), epoch(cached_days), TimeSpan.from_minutes(60.0))
    report = c.get_ca_report_vs_many(epoch(0.0), epoch(1.0), 4.0)
    got = {tuple(sorted((index[ca.primary_id], index[ca.secondary_id]))): ca for ca in report.close_approaches}
    assert sorted(got) == sorted(expected)
    for key, ca in got.items():
        assert_at(ca, expected[key], 0.0, key)


def test_a_30_minute_cache_loses_no_pass_of_the_access_report():
    """The ISS's passes over one site in a day, as a satellite caching a 30-minute grid and
    a fresh one report them, against the brute-force elevation."""
    _, l1, l2 = catalog_rows()[25544]
    start, end = (Epoch.from_days_since_1950(d, TimeSystem.UTC) for d in (ACCESS_START, ACCESS_END))
    min_el, min_duration = 10.0, TimeSpan.from_minutes(2.0)
    reports = {}
    for case in ("cached", "fresh"):
        iss = Satellite.from_tle(TLE.from_lines(l1, l2))
        if case == "cached":
            iss.get_ephemeris(start, end, TimeSpan.from_minutes(30.0))
        report = iss.get_observatory_access_report([Observatory(*ACCESS_SITE[1:])], start, end, min_el, min_duration)
        reports[case] = report.accesses
    days = lambda accesses: [(a.start.epoch.days_since_1950, a.end.epoch.days_since_1950) for a in accesses]
    assert days(reports["cached"]) == days(reports["fresh"])
    assert len(reports["fresh"]) >= 4
    assert_passes(reports["fresh"], (l1, l2), min_el, 2.0)
