"""Satellite: defaults, attributes and their binding rules, the cached ephemeris, plot data,
the reports' wiring, refused requests, and the borrow rules of the calls that release the
interpreter lock.

Oracles: python-sgp4 (the propagated states), closed forms (grid epochs, apsides), the
element set's own text.
"""

import math
import threading

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Observatory, Satellite
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis._orvantis.enums import Classification, KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.propagation import ForceProperties
from orvantis._orvantis.time import Epoch, TimeSpan

DS50_JD = 2433281.5
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
ISS_EPOCH = 21448.51782528


def check_digit(line):
    line = line[:68]
    return line + str(sum(int(c) if c.isdigit() else (c == "-") for c in line) % 10)


# A companion on a neighbouring orbit (node 0.05 deg further east), written for these tests.
MATE = tuple(
    check_digit(line)
    for line in (
        "1 90002U 98067B   08264.51782528 -.00002182  00000-0 -11606-4 0  292",
        "2 90002  51.6416 247.5127 0006703 130.5360 325.0288 15.72125391563537",
    )
)


def epoch(days, system=TimeSystem.UTC):
    return Epoch.from_days_since_1950(days, system)


def iss():
    return Satellite.from_tle(TLE.from_lines(*ISS))


def mate():
    return Satellite.from_tle(TLE.from_lines(*MATE))


def sgp4_position(lines, days):
    """TEME position (km) by python-sgp4 at a UTC day count (the Julian date split into the
    exact day start and the fraction, so that no precision is lost)."""
    sat = Satrec.twoline2rv(*lines)
    whole = math.floor(days)
    e, r, _ = sat.sgp4(DS50_JD + whole, days - whole)
    assert e == 0
    return r


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)


# ---------------------------------------------------------------- record and attributes


def test_new_satellite_has_the_defaults():
    s = Satellite()
    assert len(s.id) == 36 and s.id != Satellite().id
    assert s.name is None
    assert s.norad_id == 99999
    assert s.keplerian_state is None
    assert s.periapsis is None and s.apoapsis is None and s.geodetic_position is None
    assert s.get_state_at_epoch(epoch(ISS_EPOCH)) is None
    assert s.to_tle() is None
    assert s.get_ephemeris(epoch(ISS_EPOCH), epoch(ISS_EPOCH + 0.1), TimeSpan.from_minutes(10)) is None
    f = s.force_properties
    assert (f.srp_coefficient, f.drag_coefficient, f.drag_area, f.mass) == (0.03, 0.01, 1.0, 1.0)
    assert f.srp_term == 0.03  # srp_area 1.0 / mass 1.0 x 0.03
    with pytest.raises(ValueError, match="^Inertial propagator is not set$"):
        s.step_to_epoch(epoch(ISS_EPOCH))


def test_from_tle_copies_the_identity_and_propagates_like_sgp4():
    tle = TLE.from_lines(*ISS)
    s = Satellite.from_tle(tle)
    assert s.id == tle.id and s.norad_id == 25544 and s.name == tle.name
    s.id = "renamed"
    assert tle.id != "renamed"
    assert s.keplerian_state.inclination == 51.6416
    for dt in (0.0, 0.1, 0.77):
        state = s.get_state_at_epoch(epoch(ISS_EPOCH + dt))
        want = sgp4_position(ISS, ISS_EPOCH + dt)
        assert math.dist((state.position.x, state.position.y, state.position.z), want) < 1e-6
        assert state.epoch.days_since_1950 == ISS_EPOCH + dt
    e, r = s.keplerian_state.eccentricity, s.keplerian_state.semi_major_axis
    assert s.apoapsis == pytest.approx(r * (1 + e), abs=1e-9)
    assert s.periapsis == pytest.approx(r * (1 - e), abs=1e-9)


def test_to_tle_is_unclassified_without_designator():
    s = Satellite.from_tle(TLE.from_lines(*ISS))
    s.name = "station"
    t = s.to_tle()
    assert t.classification == Classification.Unclassified
    assert t.designator == ""
    assert (t.id, t.norad_id, t.name) == (s.id, 25544, "station")


@pytest.mark.parametrize(
    "attribute, value, argument",
    [
        ("id", 5, "satellite_id"),
        ("name", 5, "name"),
        ("norad_id", "x", "norad_id"),
        ("keplerian_state", None, "keplerian_state"),
        ("keplerian_state", 1.0, "keplerian_state"),
        ("force_properties", None, "force_properties"),
    ],
)
def test_setter_type_errors_name_the_argument(attribute, value, argument):
    s = iss()
    with pytest.raises(TypeError, match=f"^argument '{argument}': "):
        setattr(s, attribute, value)


@pytest.mark.parametrize("attribute", ["id", "name", "norad_id", "keplerian_state", "force_properties"])
def test_attributes_cannot_be_deleted(attribute):
    s = iss()
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(s, attribute)


@pytest.mark.parametrize("attribute", ["periapsis", "apoapsis", "geodetic_position"])
def test_derived_attributes_are_read_only(attribute):
    with pytest.raises(AttributeError):
        setattr(iss(), attribute, 1.0)


def test_name_may_be_removed_and_norad_id_set():
    s = iss()
    s.name = "x"
    s.name = None
    assert s.name is None
    s.norad_id = 12345
    assert s.norad_id == 12345


def test_osculating_elements_are_stored_but_refused():
    s = iss()
    before = s.get_state_at_epoch(epoch(ISS_EPOCH + 0.1)).position.x
    osc = KeplerianState(
        epoch(ISS_EPOCH), KeplerianElements(7000.0, 0.001, 30.0, 40.0, 50.0, 60.0), ReferenceFrame.TEME,
        KeplerianType.Osculating,
    )
    with pytest.raises(ValueError, match="^Cannot set osculating elements directly; use TLE instead$"):
        s.keplerian_state = osc
    assert s.keplerian_state.semi_major_axis == 7000.0
    assert s.get_state_at_epoch(epoch(ISS_EPOCH + 0.1)).position.x == before


def test_new_mean_elements_propagate_at_once():
    s = iss()
    k = s.keplerian_state
    k2 = KeplerianState(k.epoch, KeplerianElements(7200.0, 0.001, 98.0, 40.0, 50.0, 60.0), ReferenceFrame.TEME,
                        KeplerianType.MeanBrouwerXP)
    s.keplerian_state = k2
    r = s.get_state_at_epoch(epoch(ISS_EPOCH)).position
    assert abs(math.sqrt(r.x ** 2 + r.y ** 2 + r.z ** 2) - 7200.0) < 20.0


def test_step_to_epoch_keeps_the_identity():
    s = iss()
    s.name = "ISS"
    ident = s.id
    s.step_to_epoch(epoch(ISS_EPOCH + 2.0))
    assert (s.id, s.name, s.norad_id) == (ident, "ISS", 25544)
    assert s.keplerian_state.epoch.days_since_1950 == pytest.approx(ISS_EPOCH + 2.0, abs=1e-8)


# ---------------------------------------------------------------- ephemeris and plot data


def test_every_ephemeris_is_the_grid_asked_for():
    s = iss()
    start, end = epoch(ISS_EPOCH + 0.25), epoch(ISS_EPOCH + 0.25 + 10 / 1440)
    first = s.get_ephemeris(start, end, TimeSpan.from_days(1.0))
    assert first.number_of_states == 5  # quarter-span grid: 0, 2.5, 5, 7.5, 10 minutes
    assert first.get_satellite_id() == s.id and first.get_norad_id() == 25544
    # A finer step over the span the cache covers is built as asked, not served by it.
    finer = s.get_ephemeris(start, end, TimeSpan.from_minutes(1))
    assert finer.number_of_states == 11
    for k in range(11):
        t = epoch(ISS_EPOCH + 0.25 + k / 1440)
        a = finer.get_state_at_epoch(t)
        assert a.epoch.days_since_1950 == pytest.approx(t.days_since_1950, abs=1e-10)  # stored there
        want = sgp4_position(ISS, a.epoch.days_since_1950)
        assert math.dist((a.position.x, a.position.y, a.position.z), want) < 1e-6
    # A sub-span at the same step: its own grid.
    inner = s.get_ephemeris(epoch(ISS_EPOCH + 0.25 + 3 / 1440), end, TimeSpan.from_minutes(1))
    assert inner.number_of_states == 8
    # The same grid again: the same states.
    again = s.get_ephemeris(epoch(ISS_EPOCH + 0.25 + 3 / 1440), end, TimeSpan.from_minutes(1))
    state, same = inner.get_state_at_epoch(end), again.get_state_at_epoch(end)
    assert (state.position.x, state.velocity.z) == (same.position.x, same.velocity.z)


NAN = float("nan")


@pytest.mark.parametrize(
    "start_offset, end_offset, step_days, message",
    [
        (0.0, 0.1, 0.0, "Ephemeris step must be a positive number of days"),
        (0.0, 0.1, -0.01, "Ephemeris step must be a positive number of days"),
        (0.0, 0.1, NAN, "step must be a finite time span, got nan days"),
        (0.0, 0.0, 0.01, "Ephemeris span must not be empty"),
        (0.0, NAN, 0.01, "end_epoch must be a finite epoch, got nan days since 1950"),
    ],
)
def test_ephemeris_requests_that_cannot_make_a_grid_raise(start_offset, end_offset, step_days, message):
    s = iss()
    with pytest.raises(ValueError, match=f"^{message}"):
        s.get_ephemeris(epoch(ISS_EPOCH + start_offset), epoch(ISS_EPOCH + end_offset), TimeSpan.from_days(step_days))


def test_ephemeris_start_in_tt_is_a_panic():
    with pytest.raises(BaseException) as info:
        iss().get_ephemeris(epoch(ISS_EPOCH, TimeSystem.TT), epoch(ISS_EPOCH + 0.1), TimeSpan.from_minutes(10))
    assert is_panic(info.value)
    assert "Conversion from TT to UTC not implemented" in str(info.value)


def test_plot_data_has_one_sample_per_step():
    data = iss().get_plot_data(epoch(ISS_EPOCH), epoch(ISS_EPOCH + 1.0), TimeSpan.from_days(0.25))
    assert len(data.epochs) == 5
    assert data.epochs[0] == epoch(ISS_EPOCH).to_iso() and data.epochs[4] == epoch(ISS_EPOCH + 1.0).to_iso()
    for k, radius in enumerate(data.radii):
        assert radius == pytest.approx(math.hypot(*sgp4_position(ISS, ISS_EPOCH + 0.25 * k)), abs=1e-6)


@pytest.mark.parametrize(
    "end_offset, step_days, message",
    [
        (1.0, 0.0, "Plot data step must be a positive number of days"),
        (1.0, -0.25, "Plot data step must be a positive number of days"),
        (1.0, NAN, "step must be a finite time span, got nan days"),
    ],
)
def test_plot_data_requests_that_cannot_advance_raise(end_offset, step_days, message):
    with pytest.raises(ValueError, match=f"^{message}"):
        iss().get_plot_data(epoch(ISS_EPOCH), epoch(ISS_EPOCH + end_offset), TimeSpan.from_days(step_days))


def test_plot_data_with_end_before_start_is_empty():
    s = iss()
    data = s.get_plot_data(epoch(ISS_EPOCH + 1.0), epoch(ISS_EPOCH), TimeSpan.from_days(0.25))
    assert data.satellite_id == s.id
    assert (data.epochs, data.radii, data.latitudes, data.perigee_radii) == ([], [], [], [])
    assert Satellite().get_plot_data(epoch(ISS_EPOCH + 1.0), epoch(ISS_EPOCH), TimeSpan.from_days(0.25)) is None


# ---------------------------------------------------------------- reports


def test_pair_reports_name_the_satellites():
    a, b = iss(), mate()
    start, end = epoch(ISS_EPOCH), epoch(ISS_EPOCH + 0.25)
    ca = a.get_close_approach(b, start, end, 100.0)
    assert (ca.primary_id, ca.secondary_id) == (a.id, b.id)
    r = ca.epoch.days_since_1950
    assert ca.distance == pytest.approx(math.dist(sgp4_position(ISS, r), sgp4_position(MATE, r)), abs=0.01)
    prox = a.get_proximity_report(b, start, end, 1000.0)
    assert len(prox.events) == 1 and prox.events[0].primary_id == a.id
    assert a.get_proximity_report(b, start, end, 1.0).events == []
    man = a.get_maneuver_event(b, start, end, 100.0, 0.0)
    assert man.satellite_id == a.id
    assert a.get_maneuver_event(b, start, end, 100.0, 1e9) is None
    assert a.get_close_approach(Satellite(), start, end, 1e9) is None
    assert a.get_proximity_report(Satellite(), start, end, 1e9) is None


@pytest.mark.parametrize("method", ["get_close_approach", "get_proximity_report"])
def test_pair_reports_refuse_empty_spans(method):
    a, b = iss(), mate()
    with pytest.raises(ValueError, match="^Ephemeris span must not be empty"):
        getattr(a, method)(b, epoch(ISS_EPOCH), epoch(ISS_EPOCH), 100.0)


def test_access_report_joins_observatories_in_order():
    s = iss()
    sites = [Observatory(45.0, -75.0, 0.1), Observatory(47.07, 15.49, 0.49), Observatory(-33.9, 18.4, 0.05)]
    start, end = epoch(ISS_EPOCH), epoch(ISS_EPOCH + 1.0)
    report = s.get_observatory_access_report(sites, start, end, 10.0, TimeSpan.from_minutes(1))
    assert report.elevation_threshold == 10.0
    assert report.duration_threshold.in_minutes() == pytest.approx(1.0)
    order = [[site.id for site in sites].index(a.observatory_id) for a in report.accesses]
    assert order == sorted(order) and len(set(order)) > 1
    assert all(a.satellite_id == s.id for a in report.accesses)
    empty = s.get_observatory_access_report([], start, end, 10.0, TimeSpan.from_minutes(1))
    assert empty.accesses == []
    assert Satellite().get_observatory_access_report(sites, start, end, 10.0, TimeSpan.from_minutes(1)) is None


@pytest.mark.parametrize(
    "minutes, message",
    [
        (0.0, "Access report minimum duration must be a positive number of days"),
        (-1.0, "Access report minimum duration must be a positive number of days"),
        (NAN, "min_duration must be a finite time span, got nan days"),
    ],
)
def test_access_report_refuses_durations_that_cannot_advance(minutes, message):
    with pytest.raises(ValueError, match=f"^{message}"):
        iss().get_observatory_access_report(
            [Observatory(0.0, 0.0, 0.0)], epoch(ISS_EPOCH), epoch(ISS_EPOCH + 1.0), 0.0, TimeSpan.from_minutes(minutes)
        )


def test_access_report_observatory_list_is_type_checked():
    with pytest.raises(TypeError, match="^argument 'observatories': "):
        iss().get_observatory_access_report(
            [Observatory(0.0, 0.0, 0.0), 3], epoch(ISS_EPOCH), epoch(ISS_EPOCH + 1.0), 0.0, TimeSpan.from_minutes(1)
        )


def test_relative_state_names_origin_and_secondary():
    a, b = iss(), mate()
    rel = b.get_relative_state_at_epoch(a, epoch(ISS_EPOCH + 0.1))
    assert (rel.origin_satellite_id, rel.secondary_satellite_id) == (a.id, b.id)
    r = ISS_EPOCH + 0.1
    p = rel.position
    assert math.sqrt(p.x ** 2 + p.y ** 2 + p.z ** 2) == pytest.approx(
        math.dist(sgp4_position(ISS, r), sgp4_position(MATE, r)), abs=1e-6
    )
    assert Satellite().get_relative_state_at_epoch(a, epoch(r)) is None


# ---------------------------------------------------------------- borrowing


@pytest.mark.parametrize(
    "call",
    [
        lambda s, e0, e1: s.get_close_approach(s, e0, e1, 10.0),
        lambda s, e0, e1: s.get_proximity_report(s, e0, e1, 10.0),
        lambda s, e0, e1: s.get_maneuver_event(s, e0, e1, 10.0, 1.0),
    ],
    ids=["close_approach", "proximity", "maneuver"],
)
def test_same_satellite_twice_where_both_are_exclusive_is_already_borrowed(call):
    s = iss()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        call(s, epoch(ISS_EPOCH), epoch(ISS_EPOCH + 0.1))
    # The refused call left nothing borrowed.
    s.name = "free again"


def test_same_satellite_twice_where_both_are_shared_is_allowed():
    s = iss()
    angles = s.get_body_angles_at_epoch(s, epoch(ISS_EPOCH))
    assert (angles.earth_angle, angles.sun_angle, angles.moon_angle) == (0.0, 0.0, 0.0)
    rel = s.get_relative_state_at_epoch(s, epoch(ISS_EPOCH))
    assert rel.origin_satellite_id == rel.secondary_satellite_id == s.id


@pytest.mark.parametrize("report", ["access", "proximity", "maneuver"])
def test_released_report_keeps_the_satellite_borrowed(report):
    """While a report runs without the interpreter lock, this thread runs and finds the
    satellite exclusively borrowed: reads and writes fail at once instead of waiting."""
    s, other = iss(), mate()
    start, end = epoch(ISS_EPOCH), epoch(ISS_EPOCH + 40.0)
    sites = [Observatory(10.0 * k - 60.0, 25.0 * k, 0.1) for k in range(12)]
    calls = {
        "access": lambda: s.get_observatory_access_report(sites, start, end, 0.0, TimeSpan.from_seconds(20)),
        "proximity": lambda: s.get_proximity_report(other, start, end, 1e9),
        "maneuver": lambda: s.get_maneuver_event(other, start, end, 1e9, 0.0),
    }
    done = threading.Event()
    results = []

    def run():
        try:
            results.append(calls[report]())
        finally:
            done.set()

    worker = threading.Thread(target=run)
    worker.start()
    refused_read, refused_write = set(), set()
    while not done.is_set():
        try:
            _ = s.name
        except RuntimeError as e:
            refused_read.add(str(e))
        try:
            s.norad_id = 1
        except RuntimeError as e:
            refused_write.add(str(e))
    worker.join()
    assert results and results[0] is not None
    assert refused_read == {"Already mutably borrowed"}
    assert refused_write == {"Already borrowed"}
    # Free again afterwards.
    s.norad_id = 25544


def test_access_report_is_the_same_at_any_thread_count(run_py):
    code = f"""
        from orvantis._orvantis.bodies import Observatory, Satellite
        from orvantis._orvantis.elements import TLE
        from orvantis._orvantis.enums import TimeSystem
        from orvantis._orvantis.time import Epoch, TimeSpan
        s = Satellite.from_tle(TLE.from_lines({ISS[0]!r}, {ISS[1]!r}))
        sites = [Observatory(10.0 * k - 60.0, 25.0 * k, 0.1) for k in range(12)]
        for k, o in enumerate(sites):
            o.id = "site-%d" % k
        e = lambda d: Epoch.from_days_since_1950(d, TimeSystem.UTC)
        r = s.get_observatory_access_report(sites, e({ISS_EPOCH}), e({ISS_EPOCH} + 2.0), 5.0, TimeSpan.from_minutes(1))
        for a in r.accesses:
            print(a.observatory_id, repr(a.start.epoch.days_since_1950), repr(a.end.epoch.days_since_1950),
                  repr(a.start.azimuth), repr(a.end.elevation))
    """
    one = run_py(code, env={"RAYON_NUM_THREADS": "1"}).stdout
    many = run_py(code, env={"RAYON_NUM_THREADS": "6"}).stdout
    assert one.count("\n") > 12
    assert one == many
