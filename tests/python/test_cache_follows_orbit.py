"""A satellite's cached ephemeris answers for its current orbit only: new elements (set on
the satellite or on a constellation member), stepping and a sub-span at a finer step all
give the propagator's states, and residuals, RMS and association residuals come from the
propagator whatever is cached. Truth: python3-sgp4 (brute force of the separation,
ca_oracle.py; states; the elevation of test_access_brute_force.py), and observations aimed
at python3-sgp4 states.
"""

import math

import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import AssociationConfidence, TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.time import Epoch, TimeSpan

import ca_oracle
from screening_fixtures import (ACCESS_END, ACCESS_SITE, ACCESS_START, START_DS50, MINUTE, assert_at, assert_passes,
                                catalog_rows, epoch, satellite, truth)

TEN_MINUTES = TimeSpan.from_minutes(10.0)
EARTH_RADIUS = 6378.135  # km (WGS-72)

# Object 46108's orbit with the node 0.5 deg and the mean anomaly 0.01 deg further on,
# under the ISS's number.
NEW = ("1 25544U 18074B   24060.61539866  .00003151  00000+0  17176-3 0    03",
       "2 25544  97.4351  16.4689 0001145 118.0445 139.0270 15.18914030    03")
# The same elements with the ISS's drag term (B* 0.00021): setting elements keeps the
# satellite's force properties, so this is the orbit a satellite holds after taking NEW's
# elements alone.
KEPT = ("1 25544U 18074B   24060.61539866  .00003151  00000+0  21000-3 0    04", NEW[1])


@pytest.fixture(scope="module")
def rows():
    return catalog_rows()


def sgp4_state(lines, day_count):
    """TEME position and velocity (km, km/s) of an element set at a UTC day count."""
    whole = math.floor(day_count)
    err, r, v = Satrec.twoline2rv(*lines, WGS72).sgp4(ca_oracle.DS50_JD + whole, day_count - whole)
    assert err == 0
    return r, v


def position(state):
    return (state.position.x, state.position.y, state.position.z)


def assert_propagator_state(eph_or_sat, lines, t):
    """The state at t is python3-sgp4's of `lines` (to a micrometre)."""
    s = eph_or_sat.get_state_at_epoch(t)
    assert math.dist(position(s), sgp4_state(lines, t.days_since_1950)[0]) < 1e-6


# ---------------------------------------------------------------- new elements, new states


def test_a_cached_satellite_given_new_elements_answers_for_them(rows):

    iss, debris, flock = satellite(rows[25544]), satellite(rows[37258]), satellite(rows[46108])
    pair = truth([rows[25544], rows[37258]], 0.0, 1.0, 10.0)[(0, 1)]
    assert pair.distance == pytest.approx(3.1994, abs=1e-4)
    # One cache over the screening day and the access window (which starts a day earlier).
    iss.get_ephemeris(Epoch.from_days_since_1950(ACCESS_START, TimeSystem.UTC), epoch(1.0), TEN_MINUTES)
    assert_at(iss.get_close_approach(debris, epoch(0.0), epoch(1.0), 4.0), pair, 0.0, "before")

    iss.keplerian_state = Satellite.from_tle(TLE.from_lines(*NEW)).keplerian_state
    assert iss.get_close_approach(debris, epoch(0.0), epoch(1.0), 4.0) is None
    kept = truth([(25544,) + KEPT, rows[46108]], 0.0, 1.0, 10.0)[(0, 1)]
    assert kept.distance == pytest.approx(5.9388, abs=1e-4)
    assert_at(iss.get_close_approach(flock, epoch(0.0), epoch(1.0), 10.0), kept, 0.0, "new elements")
    noon = epoch(0.5)
    assert_propagator_state(iss, KEPT, noon)
    assert_propagator_state(iss.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES), KEPT, noon)

    # The access report lists the new orbit's passes.
    site, min_el = Observatory(*ACCESS_SITE[1:]), 10.0
    start, end = (Epoch.from_days_since_1950(d, TimeSystem.UTC) for d in (ACCESS_START, ACCESS_END))
    report = iss.get_observatory_access_report([site], start, end, min_el, TimeSpan.from_minutes(2.0))
    assert len(report.accesses) >= 4
    assert_passes(report.accesses, KEPT, min_el, 2.0)

    # With NEW's force properties too, it is NEW's orbit: 6.5703 km from 46108 at 23:14:18.698.
    iss.force_properties = Satellite.from_tle(TLE.from_lines(*NEW)).force_properties
    new = truth([(25544,) + NEW, rows[46108]], 0.0, 1.0, 10.0)[(0, 1)]
    assert new.distance == pytest.approx(6.5703, abs=1e-4)
    assert new.seconds == pytest.approx(23 * 3600 + 14 * 60 + 18.698, abs=1e-3)
    assert_at(iss.get_close_approach(flock, epoch(0.0), epoch(1.0), 10.0), new, 0.0, "new force properties")


def test_a_constellation_member_given_new_elements_answers_for_them(rows):
    c = Constellation()
    for n in (25544, 37258, 46108):
        c[str(n)] = satellite(rows[n])
    c.cache_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)
    ids = {c[k].id: k for k in c.keys()}
    before = c.get_ca_report_vs_many(epoch(0.0), epoch(1.0), 10.0).close_approaches
    assert [sorted((ids[ca.primary_id], ids[ca.secondary_id])) for ca in before] == [["25544", "37258"]]

    s = c["25544"]
    s.keplerian_state = Satellite.from_tle(TLE.from_lines(*NEW)).keplerian_state
    c["25544"] = s
    kept = truth([(25544,) + KEPT, rows[46108], rows[37258]], 0.0, 1.0, 10.0)
    assert list(kept) == [(0, 1)]  # 46108 alone under 10 km
    report = c.get_ca_report_vs_many(epoch(0.0), epoch(1.0), 10.0).close_approaches
    assert [sorted((ids[ca.primary_id], ids[ca.secondary_id])) for ca in report] == [["25544", "46108"]]
    assert_at(report[0], kept[(0, 1)], 0.0, "vs_many")
    assert_propagator_state(c.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)["25544"], KEPT, epoch(0.5))


# ---------------------------------------------------------------- stepping and finer sub-spans


def test_a_stepped_satellite_and_constellation_answer_for_the_new_element_set(rows):
    iss = satellite(rows[25544])
    c = Constellation()
    c["25544"] = satellite(rows[25544])
    old = iss.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES).get_state_at_epoch(epoch(0.5))
    c.cache_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)

    iss.step_to_epoch(epoch(0.25))
    stepped = c.step_to_epoch(epoch(0.25))
    for what, eph, sat in (("satellite", iss.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES), iss),
                           ("constellation", c.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)["25544"],
                            c["25544"]),
                           ("stepped copy", stepped.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)["25544"],
                            stepped["25544"])):
        now = eph.get_state_at_epoch(epoch(0.5))
        # The re-epoched element set propagates elsewhere (metres at least) ...
        assert math.dist(position(now), position(old)) > 1e-3, what
        # ... and the ephemeris holds its states.
        assert math.dist(position(now), position(sat.get_state_at_epoch(epoch(0.5)))) < 1e-9, what


def test_a_sub_span_at_a_finer_step_is_built_after_a_longer_cache(rows):
    iss = satellite(rows[25544])
    c = Constellation()
    c["25544"], c["57841"] = satellite(rows[25544]), satellite(rows[57841])
    iss.get_ephemeris(epoch(0.0), epoch(3.0), TEN_MINUTES)
    c.get_ephemeris(epoch(0.0), epoch(3.0), TEN_MINUTES)
    hour, two, five_past = epoch(60 * MINUTE), epoch(120 * MINUTE), epoch(65 * MINUTE)
    fine = {"satellite 25544": (iss.get_ephemeris(hour, two, TimeSpan.from_minutes(1.0)), rows[25544])}
    for key, eph in c.get_ephemeris(hour, two, TimeSpan.from_minutes(1.0)).items():
        fine["member " + key] = (eph, rows[int(key)])
    for what, (eph, row) in fine.items():
        assert eph.number_of_states == 61, what
        state = eph.get_state_at_epoch(five_past)
        assert state.epoch.days_since_1950 == pytest.approx(five_past.days_since_1950, abs=1e-10), what  # stored
        assert math.dist(position(state), sgp4_state(row[1:], five_past.days_since_1950)[0]) < 1e-6, what


# ---------------------------------------------------------------- residuals and association


def unit(v):
    n = math.sqrt(sum(x * x for x in v))
    return tuple(x / n for x in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def aimed(lines, day_count, chord=0.0, site_tilt=0.0, sensor=None, ident=None):
    """An observation of the python3-sgp4 state of `lines` at day_count from a site on the
    Earth's surface `site_tilt` deg cross-track of the point below it, its line of sight
    turned in-track so that it passes the satellite `chord` km off (the residual range)."""
    r, v = sgp4_state(lines, day_count)
    up, across = unit(r), unit(cross(r, v))
    a = math.radians(site_tilt)
    site = tuple(EARTH_RADIUS * (math.cos(a) * u + math.sin(a) * c) for u, c in zip(up, across))
    rho = math.dist(r, site)
    los = unit(tuple(x - s for x, s in zip(r, site)))
    along = unit(cross(across, los))
    theta = 2.0 * math.asin(chord / (2.0 * rho))
    u = tuple(math.cos(theta) * x + math.sin(theta) * y for x, y in zip(los, along))
    o = Observation(sensor or Sensor(0.001), Epoch.from_days_since_1950(day_count, TimeSystem.UTC),
                    TopocentricElements(math.degrees(math.atan2(u[1], u[0])), math.degrees(math.asin(u[2]))),
                    CartesianVector(*site))
    if ident is not None:
        o.id = ident
    return o


def test_rms_of_exact_observations_stays_zero_after_a_report_caches(rows):
    starlink = satellite(rows[57841])
    lines = rows[57841][1:]
    observations = [aimed(lines, START_DS50 + hours / 24.0, site_tilt=tilt)
                    for hours in (1.3, 5.7, 9.1, 14.4, 20.9) for tilt in (-8.0, 0.0, 11.0)]
    assert starlink.get_rms(observations) < 1e-6
    starlink.get_close_approach(satellite(rows[25544]), epoch(0.0), epoch(1.0), 1.0)
    starlink.get_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)  # the report's grid, cached either way
    assert starlink.get_rms(observations) < 1e-6
    assert max(r.range for r in starlink.get_residuals(observations)) < 1e-6


# (norad, hours after START, chord km): one collection each, its satellite seen at the
# chord, and a second line of sight on the other side that no satellite is near. The
# epochs lie between the states of a 10-minute cache, where its interpolation errs.
SIGHTINGS = [(57841, 2.08, 0.4), (25544, 7.57, 20.0), (46108, 13.09, 150.0), (37258, 18.04, 3.0),
             (57841, 21.07, 7.0)]


def test_association_residuals_do_not_depend_on_caches(rows):
    collections, expected = [], {}
    for k, (norad, hours, chord) in enumerate(SIGHTINGS):
        sensor, t = Sensor(0.001), START_DS50 + hours / 24.0
        on = aimed(rows[norad][1:], t, chord, sensor=sensor, ident=f"on{k}")
        off = aimed(rows[norad][1:], t, -2.0 * chord - 10.0, sensor=sensor, ident=f"off{k}")
        collections.append(ObservationCollection([on, off]))
        expected[f"on{k}"] = (str(norad), chord)

    def members(cached):
        c = Constellation()
        for n in (57841, 25544, 46108, 37258, 58499):
            c[str(n)] = satellite(rows[n])
        if cached:
            c.cache_ephemeris(epoch(0.0), epoch(1.0), TEN_MINUTES)
        return c

    def answers(c):
        by_collection = [r.associations for r in c.get_association_reports(collections)]
        one_by_one = [col.get_association_report(c).associations for col in collections]
        single = [o.get_associations(c) for col in collections for o in col.observations]
        return {"reports": [[(a.observation_id, a.satellite_id, a.confidence, a.residual.range) for a in found]
                            for found in by_collection],
                "collection": [[(a.observation_id, a.satellite_id, a.confidence, a.residual.range) for a in found]
                               for found in one_by_one],
                "observation": [sorted((a.observation_id, a.satellite_id, a.confidence, a.residual.range)
                                       for a in found) for found in single]}

    fresh, cached = answers(members(False)), answers(members(True))
    for road in fresh:
        assert len(fresh[road]) == len(cached[road]), road
        for f, c in zip(fresh[road], cached[road]):
            assert [x[:3] for x in f] == [x[:3] for x in c], road
            assert [x[3] for x in f] == pytest.approx([x[3] for x in c], abs=1e-6), road
    # Against the oracle: each collection's seen satellite at its chord, graded 5 / 50 / 500 km.
    grade = lambda x: (AssociationConfidence.High if x < 5 else AssociationConfidence.Medium if x < 50
                       else AssociationConfidence.Low)
    for found in fresh["reports"]:
        assert len(found) == 1
        ident, key, confidence, distance = found[0]
        assert (key, confidence) == (expected[ident][0], grade(expected[ident][1]))
        assert distance == pytest.approx(expected[ident][1], abs=1e-5)
    assert {grade(chord).value for _, _, chord in SIGHTINGS} == {"High", "Medium", "Low"}  # every grade seen
