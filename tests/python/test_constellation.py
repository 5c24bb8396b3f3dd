"""Constellation: the mapping protocol and its binding rules, membership, stepping, member
states and ephemerides, the screening reports' wiring, refused requests, borrowing, and
Observatory.get_field_of_view_report over a constellation.

Oracles: python-sgp4 (states of the members' element sets), the element sets themselves
(ids, keys), closed-form grids.
"""

import math
import random
import threading

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState, TopocentricElements
from orvantis._orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.events import CloseApproachReport
from orvantis._orvantis.propagation import PropagationBackend
from orvantis._orvantis.time import Epoch, TimeSpan

DS50_JD = 2433281.5
START = 27088.0  # 2024-02-29 00:00 UTC


def epoch(days):
    return Epoch.from_days_since_1950(days, TimeSystem.UTC)


def leo_tles(n, seed=1, altitude=(500.0, 560.0)):
    """Random LEO element sets (mean Kozai elements at START - 0.5 day) written by the
    package's TLE writer and read back."""
    rng = random.Random(seed)
    out = []
    for k in range(n):
        state = KeplerianState(
            epoch(START - 0.5),
            KeplerianElements(6378.135 + rng.uniform(*altitude), rng.uniform(0, 0.002), rng.uniform(40, 100),
                              rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 360)),
            ReferenceFrame.TEME,
            KeplerianType.MeanKozaiGP,
        )
        # Read back from the written lines, so that python-sgp4 sees the same element set.
        out.append(TLE.from_lines(*TLE.from_elements(state, norad_id=20000 + k).lines))
    return out


def constellation_of(tles, key=lambda sat: sat.id):
    c = Constellation()
    for t in tles:
        s = Satellite.from_tle(t)
        c[key(s)] = s
    return c


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)


# ---------------------------------------------------------------- mapping and membership


def test_new_constellation_is_empty():
    c = Constellation()
    assert (c.name, c.count, len(c), c.keys(), list(c)) == (None, 0, 0, [], [])
    assert Constellation.is_gpu_available() is False


def test_members_go_in_and_come_out_as_copies():
    c = Constellation()
    sat = Satellite.from_tle(leo_tles(1)[0])
    c["a"] = sat
    sat.name = "changed outside"
    assert c["a"].name is None
    got = c["a"]
    got.name = "changed copy"
    assert c["a"].name is None and c.get("a").id == sat.id
    c["a"] = Satellite()  # replaces
    assert len(c) == c.count == 1 and c["a"].id != sat.id
    c.add("b", sat)
    assert sorted(c.keys()) == ["a", "b"] and "b" in c and sat.id not in c


def test_missing_keys():
    c = Constellation()
    with pytest.raises(KeyError) as info:
        c["nope"]
    assert info.value.args == ("Invalid key: nope",)
    assert c.get("nope") is None
    assert c.remove("nope") is None


def test_item_deletion_is_refused_and_leaves_the_member():
    c = Constellation()
    c["a"] = Satellite()
    with pytest.raises(NotImplementedError, match="^can't delete item$"):
        del c["a"]
    assert "a" in c
    c.remove("a")
    assert "a" not in c
    c["b"] = Satellite()
    c.clear()
    assert len(c) == 0


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda c: c[1], "satellite_id"),
        (lambda c: c.__setitem__(1, Satellite()), "satellite_id"),
        (lambda c: c.__setitem__("a", "not a satellite"), "state"),
        (lambda c: 1 in c, "key"),
        (lambda c: c.add("a", 5), "sat"),
        (lambda c: c.get_states_at_epochs("not a list"), "epochs"),
        (lambda c: c.get_states_at_epochs([epoch(START)], backend="gpu"), "backend"),
        (lambda c: c.get_batch_ephemeris(epoch(START), epoch(START + 1), TimeSpan.from_hours(1), backend=1), "backend"),
        (lambda c: c.get_ca_report_vs_one(Constellation(), epoch(START), epoch(START + 1), 10.0), "sat"),
        (lambda c: c.get_horizon_access_report(Satellite(), epoch(START), epoch(START + 1), 0.0, TimeSpan.from_hours(1)),
         "site"),
    ],
)
def test_wrong_argument_types_name_the_argument(call, argument):
    with pytest.raises(TypeError, match=f"^argument '{argument}'"):
        call(Constellation())


def test_name_attribute_and_read_only_count():
    c = Constellation()
    c.name = "fleet"
    assert c.name == "fleet"
    c.name = None
    assert c.name is None
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del c.name
    with pytest.raises(AttributeError):
        c.count = 3


def test_iteration_sees_the_keys_present_when_it_began():
    c = Constellation()
    for k in "abc":
        c[k] = Satellite()
    seen = []
    for key in c:
        seen.append(key)
        c[key + "-new"] = Satellite()
    assert sorted(seen) == ["a", "b", "c"] and len(c) == 6


def test_step_to_epoch_steps_both_and_leaves_failures_in_the_receiver():
    tle = leo_tles(1)[0]
    c = Constellation()
    c.name = "fleet"
    c["sat"] = Satellite.from_tle(tle)
    c["bare"] = Satellite()  # no propagator: its step fails
    stepped = c.step_to_epoch(epoch(START + 1.0))
    assert stepped.name == "fleet" and stepped.keys() == ["sat"]
    assert sorted(c.keys()) == ["bare", "sat"]
    for s in (stepped["sat"], c["sat"]):
        assert s.keplerian_state.epoch.days_since_1950 == pytest.approx(START + 1.0, abs=1e-8)
        assert s.id == tle.id


# ---------------------------------------------------------------- states and ephemerides


def test_states_are_the_sgp4_states_of_each_member_under_its_key():
    tles = leo_tles(3)
    c = constellation_of(tles, key=lambda s: "key " + s.id)
    c["bare"] = Satellite()
    epochs = [epoch(START + 0.1), epoch(START + 0.1), epoch(START + 0.37)]
    rows = c.get_states_at_epochs(epochs)
    assert rows["bare"] == [None, None, None]
    for t in tles:
        sat = Satrec.twoline2rv(*t.lines)
        row = rows["key " + t.id]
        assert len(row) == 3
        for e, state in zip(epochs, row):
            whole = math.floor(e.days_since_1950)
            err, r, _ = sat.sgp4(DS50_JD + whole, e.days_since_1950 - whole)
            assert err == 0
            assert state.position.x == pytest.approx(r[0], abs=1e-6)
            assert state.position.z == pytest.approx(r[2], abs=1e-6)
    assert all(v == [] for v in c.get_states_at_epochs([]).values())
    single = c.get_states_at_epoch(epochs[2])
    assert single["bare"] is None
    assert single["key " + tles[0].id].position.y == rows["key " + tles[0].id][2].position.y


def test_batch_ephemeris_grid_and_backend_are_as_given():
    c = constellation_of(leo_tles(2))
    step = TimeSpan.from_hours(6)
    plain = c.get_batch_ephemeris(epoch(START), epoch(START + 1.0), step)
    with_backend = c.get_batch_ephemeris(epoch(START), epoch(START + 1.0), step, backend=PropagationBackend.Cpu)
    for key, row in plain.items():
        assert [s.epoch.days_since_1950 for s in row] == [START + 0.25 * k for k in range(5)]
        assert [s.position.x for s in row] == [s.position.x for s in with_backend[key]]
    # start after end: only start
    assert all(len(r) == 1 for r in c.get_batch_ephemeris(epoch(START), epoch(START - 1), step).values())


def test_a_day_of_10_minute_steps_is_one_grid_of_145_epochs():
    """Batch states, member ephemerides and plot data over one day at a 10-minute step all
    hold start + k x 10 min, k = 0 ... 144 (steps added one after the other drift past the
    end and lose the last epoch); the batch states are python-sgp4's at those epochs."""
    tles = leo_tles(2)
    c = constellation_of(tles)
    step = TimeSpan.from_minutes(10)
    start, end = epoch(START), epoch(START + 1.0)
    grid = [START + k * step.in_days() for k in range(145)]
    batch = c.get_batch_ephemeris(start, end, step)
    ephemerides = c.get_ephemeris(start, end, step)
    plot = c.get_plot_data(start, end, step)
    for t in tles:
        row = batch[t.id]
        assert [s.epoch.days_since_1950 for s in row] == grid
        assert ephemerides[t.id].number_of_states == 145
        assert len(plot[t.id].epochs) == 145
        sat = Satrec.twoline2rv(*t.lines)
        for s in row[::12] + [row[-1]]:
            # The ephemeris holds the same states on the same epochs.
            assert ephemerides[t.id].get_state_at_epoch(s.epoch).position.x == s.position.x
            d = s.epoch.days_since_1950
            e, r, _ = sat.sgp4(DS50_JD + math.floor(d), d - math.floor(d))
            assert e == 0
            assert math.dist(r, (s.position.x, s.position.y, s.position.z)) < 1e-6


@pytest.mark.parametrize("days", [0.0, -0.1, math.nan])
def test_steps_that_cannot_advance_are_refused(days):
    c = constellation_of(leo_tles(1))
    step = TimeSpan.from_days(days)
    start, end = epoch(START), epoch(START + 1.0)
    for call in (
        lambda: c.get_batch_ephemeris(start, end, step),
        lambda: c.cache_ephemeris(start, end, step),
        lambda: c.get_ephemeris(start, end, step),
        lambda: c.get_plot_data(start, end, step),
        lambda: c.get_horizon_access_report(Observatory(0, 0, 0), start, end, 0.0, step),
    ):
        with pytest.raises(ValueError, match="step|duration"):
            call()


def test_reports_over_an_empty_span_are_refused():
    c = constellation_of(leo_tles(2))
    with pytest.raises(ValueError, match="^Ephemeris span must not be empty"):
        c.get_ca_report_vs_many(epoch(START), epoch(START), 10.0)
    with pytest.raises(ValueError, match="^Ephemeris span must not be empty"):
        c.get_proximity_report_vs_many(epoch(START), epoch(START), 10.0)


def test_ephemerides_are_the_members_caches():
    c = constellation_of(leo_tles(2))
    c["bare"] = Satellite()
    got = c.get_ephemeris(epoch(START), epoch(START + 0.5), TimeSpan.from_minutes(10))
    assert got["bare"] is None
    for key, eph in got.items():
        if key == "bare":
            continue
        assert eph.get_satellite_id() == key and eph.number_of_states == 73
    plot = c.get_plot_data(epoch(START), epoch(START + 1.0), TimeSpan.from_hours(6))
    assert "bare" not in plot and len(plot) == 2


# ---------------------------------------------------------------- reports


def test_close_approaches_among_all_with_members_under_other_keys():
    """Members held under keys other than their satellite ids take part like the others."""
    tles = leo_tles(30, seed=4)
    by_id = constellation_of(tles)
    by_name = constellation_of(tles, key=lambda s: "member " + s.id)
    a = by_id.get_ca_report_vs_many(epoch(START), epoch(START + 1.0), 200.0)
    b = by_name.get_ca_report_vs_many(epoch(START), epoch(START + 1.0), 200.0)
    assert isinstance(a, CloseApproachReport) and a.distance_threshold == 200.0
    assert a.close_approaches

    def pairs(r):
        return {tuple(sorted((ca.primary_id, ca.secondary_id))): ca.distance for ca in r.close_approaches}

    pa, pb = pairs(a), pairs(b)
    assert pa.keys() == pb.keys()
    assert all(pb[k] == pytest.approx(d, abs=1e-6) for k, d in pa.items())


def test_close_approaches_against_one_skip_the_target_itself():
    tles = leo_tles(20, seed=4)
    c = constellation_of(tles, key=lambda s: "k" + s.id)
    target = Satellite.from_tle(tles[0])
    report = c.get_ca_report_vs_one(target, epoch(START), epoch(START + 1.0), 5000.0)
    ids = {ca.secondary_id for ca in report.close_approaches}
    assert target.id not in ids and ids
    assert all(ca.primary_id == target.id for ca in report.close_approaches)
    # Proximity against one does not skip it: the target meets itself at 0 km.
    target = Satellite.from_tle(tles[0])  # without the one-day cache of the report above
    prox = c.get_proximity_report_vs_one(target, epoch(START), epoch(START + 0.2), 1.0)
    assert [(e.secondary_id, e.maximum_distance) for e in prox.events] == [(target.id, 0.0)]


def test_empty_and_single_member_reports_are_empty():
    start, end = epoch(START), epoch(START + 1.0)
    for c in (Constellation(), constellation_of(leo_tles(1))):
        assert c.get_ca_report_vs_many(start, end, 1e4).close_approaches == []
        assert c.get_proximity_report_vs_many(start, end, 1e4).events == []
    assert Constellation().get_maneuver_events(Constellation(), start, end, 10.0, 1.0).maneuvers == []


def test_manoeuvres_against_itself_are_already_borrowed():
    c = constellation_of(leo_tles(2))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        c.get_maneuver_events(c, epoch(START), epoch(START + 1.0), 10.0, 1.0)
    c.name = "free again"


def test_horizon_access_report_is_every_members_own_report():
    c = constellation_of(leo_tles(3))
    site = Observatory(45.0, -75.0, 0.1)
    report = c.get_horizon_access_report(site, epoch(START), epoch(START + 1.0), 5.0, TimeSpan.from_minutes(2))
    assert report.accesses and report.elevation_threshold == 5.0
    assert {a.observatory_id for a in report.accesses} == {site.id}
    # Each member's accesses, in member order, are those of the single-satellite report:
    # both search the propagated elevation on the same samples.
    expected = []
    for key in c.keys():
        single = c[key].get_observatory_access_report([site], epoch(START), epoch(START + 1.0), 5.0,
                                                      TimeSpan.from_minutes(2))
        expected += [(a.satellite_id, a.start.epoch.days_since_1950, a.end.epoch.days_since_1950)
                     for a in single.accesses]
    got = [(a.satellite_id, a.start.epoch.days_since_1950, a.end.epoch.days_since_1950) for a in report.accesses]
    assert got == expected


def test_released_report_keeps_the_constellation_borrowed():
    c = constellation_of(leo_tles(400, seed=8))
    start, end = epoch(START), epoch(START + 1.0)
    done = threading.Event()
    results = []

    def run():
        try:
            results.append(c.get_proximity_report_vs_many(start, end, 1e5))
        finally:
            done.set()

    worker = threading.Thread(target=run)
    worker.start()
    refused = set()
    while not done.is_set():
        try:
            _ = c.name
        except RuntimeError as e:
            refused.add(str(e))
    worker.join()
    assert results and refused == {"Already mutably borrowed"}


# ---------------------------------------------------------------- field of view


def test_field_of_view_report_names_candidates_by_key():
    tles = leo_tles(40, seed=6)
    c = constellation_of(tles, key=lambda s: "key " + s.id)
    site = Observatory(0.0, 0.0, 0.0)
    t = epoch(START)
    site_position = site.get_state_at_epoch(t).position
    # Point at the first member.
    target = Satellite.from_tle(tles[0]).get_state_at_epoch(t).position
    d = (target.x - site_position.x, target.y - site_position.y, target.z - site_position.z)
    ra = math.degrees(math.atan2(d[1], d[0]))
    dec = math.degrees(math.asin(d[2] / math.sqrt(d[0] ** 2 + d[1] ** 2 + d[2] ** 2)))
    direction = TopocentricElements(ra, dec)
    everything = site.get_field_of_view_report(t, direction, 180.0, c, ReferenceFrame.TEME)
    narrow = site.get_field_of_view_report(t, direction, 0.01, c, ReferenceFrame.J2000)
    assert {x.satellite_id for x in everything.candidates} == set(c.keys())
    assert [x.satellite_id for x in narrow.candidates] == ["key " + tles[0].id]
    assert narrow.reference_frame == ReferenceFrame.J2000
    none = site.get_field_of_view_report(t, direction, -1.0, c, ReferenceFrame.TEME)
    assert none.candidates == []
    with pytest.raises(BaseException) as info:
        site.get_field_of_view_report(t, direction, 1.0, c, ReferenceFrame.EFG)
    assert is_panic(info.value)
    assert "only supports J2000 and TEME" in str(info.value)
