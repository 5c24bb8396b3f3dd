"""The Ephemeris class: one-state ephemerides from Python, lookups, argument checking, and
the searches on ephemerides that give nothing or one whole-span access."""

import math

import pytest

from orvantis._orvantis import elements as E
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeSpan

T0 = 26450.25


def epoch(days=T0, system=TS.UTC):
    return Epoch.from_days_since_1950(days, system)


def state(position, velocity=(0.0, 0.0, 0.0), frame=RF.TEME, days=T0, system=TS.UTC):
    return E.CartesianState(epoch(days, system), E.CartesianVector(*position), E.CartesianVector(*velocity), frame)


def vec(v):
    return (v.x, v.y, v.z)


LEO = state((-4000.0, 5200.0, 1800.0), (-5.1, -3.2, 4.4))


def test_new_ephemeris_holds_one_teme_state_returned_for_every_lookup():
    eph = E.Ephemeris("SAT-1", None, LEO)
    assert eph.number_of_states == 1
    assert eph.get_norad_id() == 99999
    assert eph.get_satellite_id() == "SAT-1"
    for days, system in [(T0 - 3.0, TS.UTC), (T0, TS.TAI), (T0 + 1e-12, TS.UTC), (T0 + 40.0, TS.TT)]:
        s = eph.get_state_at_epoch(epoch(days, system))
        assert s.frame == RF.TEME
        assert s.epoch.days_since_1950 == T0
        assert s.epoch.time_system == TS.UTC
        assert vec(s.position) == vec(LEO.position)
        assert vec(s.velocity) == vec(LEO.velocity)


def test_state_in_another_frame_is_stored_in_teme():
    j2000 = state((-4000.0, 5200.0, 1800.0), (-5.1, -3.2, 4.4), RF.J2000)
    eph = E.Ephemeris("SAT-1", 25544, j2000)
    assert eph.get_norad_id() == 25544
    got = eph.get_state_at_epoch(epoch())
    expected = j2000.to_frame(RF.TEME)
    assert got.frame == RF.TEME
    assert vec(got.position) == vec(expected.position)
    assert vec(got.velocity) == vec(expected.velocity)


def test_keywords_and_copies():
    eph = E.Ephemeris(state=LEO, norad_id=7, satellite_id="K")
    assert (eph.get_satellite_id(), eph.get_norad_id()) == ("K", 7)
    assert eph.get_state_at_epoch(epoch()) is not eph.get_state_at_epoch(epoch())


@pytest.mark.parametrize(
    "args, name",
    [
        ((1, None, LEO), "satellite_id"),
        (("S", "7", LEO), "norad_id"),
        (("S", 1.5, LEO), "norad_id"),
        (("S", None, epoch()), "state"),
    ],
)
def test_constructor_type_errors_name_the_argument(args, name):
    with pytest.raises(TypeError) as info:
        E.Ephemeris(*args)
    assert str(info.value).startswith(f"argument '{name}'")


def test_missing_argument_is_a_type_error():
    with pytest.raises(TypeError):
        E.Ephemeris("S", None)


@pytest.mark.parametrize("days", [math.nan, math.inf, -math.inf])
def test_state_whose_epoch_is_not_finite_is_refused(days):
    with pytest.raises(ValueError, match="not finite"):
        E.Ephemeris("S", None, state((7000.0, 0.0, 0.0), days=days))


def test_lookup_argument_is_checked():
    eph = E.Ephemeris("S", None, LEO)
    with pytest.raises(TypeError) as info:
        eph.get_state_at_epoch(T0)
    assert str(info.value).startswith("argument 'epoch'")


def test_no_setter_no_adder():
    eph = E.Ephemeris("S", None, LEO)
    with pytest.raises(AttributeError):
        eph.number_of_states = 2
    with pytest.raises(AttributeError):
        del eph.number_of_states
    assert not hasattr(eph, "add_state")


@pytest.mark.parametrize("threshold", [1.0, 1e300])
def test_close_approach_with_itself_is_none(threshold):
    eph = E.Ephemeris("S", None, LEO)
    assert eph.get_close_approach(eph, threshold) is None


def test_close_approach_of_one_state_ephemerides_is_none():
    # A single state has no stationary separation to refine; the largest threshold does not
    # make one up at the span start.
    a = E.Ephemeris("A", None, LEO)
    b = E.Ephemeris("B", None, state((-4010.0, 5200.0, 1800.0), (-5.0, -3.2, 4.4)))
    assert a.get_close_approach(b, 1.7976931348623157e308) is None


def test_close_approach_type_errors():
    eph = E.Ephemeris("S", None, LEO)
    for args, name in [((None, 10.0), "other"), ((LEO, 10.0), "other"), ((eph, "x"), "distance_threshold")]:
        with pytest.raises(TypeError) as info:
            eph.get_close_approach(*args)
        assert str(info.value).startswith(f"argument '{name}'")


# A site on the equator at longitude 0 (Earth-fixed), and targets seen from it.
def site_and_target(target_efg):
    site = state((6378.135, 0.0, 0.0), frame=RF.EFG).to_frame(RF.TEME)
    target = state(target_efg, frame=RF.EFG).to_frame(RF.TEME)
    return E.Ephemeris("SITE", None, site), E.Ephemeris("SAT", None, target)


def test_horizon_accesses_never_above_is_an_empty_list():
    sensor, sat = site_and_target((-6878.0, 0.0, 0.0))  # the other side of the Earth
    assert sat.get_horizon_accesses(sensor, 10.0, TimeSpan.from_minutes(1.0)) == []


def test_horizon_accesses_above_throughout_is_one_access_over_the_span():
    sensor, sat = site_and_target((6878.0, 150.0, 40.0))
    accesses = sat.get_horizon_accesses(sensor, 10.0, TimeSpan.from_days(10.0))
    assert len(accesses) == 1
    access = accesses[0]
    assert (access.satellite_id, access.observatory_id) == ("SAT", "SITE")
    assert access.start.epoch.days_since_1950 == T0
    assert access.end.epoch.days_since_1950 == T0
    assert 70.0 < access.start.elevation < 90.0
    assert access.start.range == pytest.approx(500.0, rel=0.1)


@pytest.mark.parametrize("minutes", [0.0, -5.0])
def test_horizon_accesses_refuse_a_duration_that_cannot_advance(minutes):
    sensor, sat = site_and_target((6878.0, 150.0, 40.0))
    with pytest.raises(ValueError, match="positive minimum duration"):
        sat.get_horizon_accesses(sensor, 10.0, TimeSpan.from_minutes(minutes))


def test_horizon_accesses_type_errors():
    sensor, sat = site_and_target((6878.0, 150.0, 40.0))
    span = TimeSpan.from_minutes(1.0)
    for args, name in [((None, 10.0, span), "sensor"), ((sensor, "10", span), "min_el"),
                       ((sensor, 10.0, 60.0), "min_duration")]:
        with pytest.raises(TypeError) as info:
            sat.get_horizon_accesses(*args)
        assert str(info.value).startswith(f"argument '{name}'")


def test_sensor_epoch_in_tt_is_a_panic():
    # The horizon frame needs the Greenwich angle, which a TT epoch cannot give.
    site = state((6378.135, 0.0, 0.0), system=TS.TT)
    sat = state((6878.0, 150.0, 40.0), system=TS.TT)
    with pytest.raises(BaseException) as info:
        E.Ephemeris("SAT", None, sat).get_horizon_accesses(E.Ephemeris("SITE", None, site), 10.0,
                                                          TimeSpan.from_minutes(1.0))
    assert type(info.value).__name__ == "PanicException"
    assert "Conversion from TT to UT1 not implemented" in str(info.value)


def test_ephemeris_of_an_sgp4_state():
    tle = E.TLE.from_lines(
        "1 25544U 98067A   22152.50000000  .00008000  00000-0  14500-3 0  9998",
        "2 25544  51.6440 120.0000 0004500  80.0000 280.1000 15.49800000 34568",
    )
    s = tle.get_state_at_epoch(tle.epoch)
    eph = E.Ephemeris("ISS", tle.norad_id, s)
    got = eph.get_state_at_epoch(epoch(0.0))
    assert eph.get_norad_id() == 25544
    assert got.epoch.days_since_1950 == tle.epoch.days_since_1950
    assert vec(got.position) == vec(s.position)
