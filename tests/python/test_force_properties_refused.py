"""Force properties that the satellite's element set cannot load (a field that is not a
finite number, a mass of 0, drag or SRP terms that overflow or that SGP4 cannot start
from) are refused with ValueError naming the field, before anything is stored: the
satellite keeps its properties and its propagator, and `to_tle()` answers as before.
`TLE.from_elements` and the satellite's conversion to a TLE refuse them alike. Sound
values, zeros included, are taken.

Oracle: python3-sgp4 (WGS-72, AFSPC mode) of the ISS lines, as read and with another B*.
"""

import math

import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis._orvantis.propagation import ForceProperties
from orvantis._orvantis.time import Epoch
from orvantis._orvantis.enums import KeplerianType, TimeSystem

DS50_JD = 2433281.5
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
ISS_EPOCH = 21448.51782528
LATER = ISS_EPOCH + 0.3
NAN, INF = float("nan"), float("inf")
FIELDS = ("srp_coefficient", "drag_coefficient", "drag_area", "mass", "mean_motion_dot", "mean_motion_dot_dot")


def iss():
    return Satellite.from_tle(TLE.from_lines(*ISS))


def iss_forces(**changes):
    """The ISS's own force properties (srp_area 1 as read from lines) with some changed."""
    f = iss().force_properties
    values = {name: getattr(f, name) for name in FIELDS}
    values["srp_area"] = 1.0
    values.update(changes)
    return ForceProperties(**values)


def readable(f):
    return tuple(getattr(f, name) for name in FIELDS) + (f.b_star, f.srp_term)


def position(state):
    return (state.position.x, state.position.y, state.position.z)


def sgp4_position(satrec, days):
    whole = math.floor(days)
    e, r, _ = satrec.sgp4(DS50_JD + whole, days - whole)
    assert e == 0
    return r


def iss_with_b_star(b_star):
    """python3-sgp4 initialised with the ISS's elements and another B*."""
    src = Satrec.twoline2rv(*ISS, WGS72)
    sat = Satrec()
    sat.sgp4init(WGS72, "a", src.satnum, ISS_EPOCH, b_star, src.ndot, src.nddot, src.ecco, src.argpo, src.inclo,
                 src.mo, src.no_kozai, src.nodeo)
    return sat


@pytest.mark.parametrize(
    "changes, named",
    [
        (dict(drag_coefficient=NAN), "drag_coefficient is not a finite number"),
        (dict(mass=0.0), "mass is 0"),
        (dict(mass=1e-300), "mass 1e-300"),  # B* 7.8e296: SGP4's drag model overflows at once
        (dict(drag_coefficient=1e308), "drag_coefficient 1e+308"),
        (dict(srp_coefficient=NAN), "srp_coefficient is not a finite number"),
        (dict(srp_coefficient=-INF), "srp_coefficient is not a finite number"),
        (dict(srp_area=INF), "srp_area is not a finite number"),
        (dict(srp_area=1e200, mass=1e-200), "SRP term (srp_area 1e+200 / mass 1e-200"),  # overflows
        (dict(drag_coefficient=0.0, mass=1e-310), "drag term (drag_area 1 / mass 1e-310"),  # overflow x 0
        (dict(mean_motion_dot_dot=NAN), "mean_motion_dot_dot is not a finite number"),
    ],
)
def test_refused_force_properties_leave_the_satellite_whole(changes, named):
    sat = iss()
    before = readable(sat.force_properties)
    lines = sat.to_tle().lines
    bad = iss_forces(**changes)
    with pytest.raises(ValueError) as refused:
        sat.force_properties = bad
    assert named in str(refused.value), str(refused.value)
    assert str(refused.value).startswith("force properties: ")

    assert readable(sat.force_properties) == before
    assert sat.to_tle().lines == lines
    oracle = Satrec.twoline2rv(*ISS, WGS72)
    for days in (ISS_EPOCH, LATER):
        got = sat.get_state_at_epoch(Epoch.from_days_since_1950(days, TimeSystem.UTC))
        assert math.dist(position(got), sgp4_position(oracle, days)) < 1e-6

    # The same check where the properties enter an element set directly.
    with pytest.raises(ValueError) as made:
        TLE.from_elements(sat.keplerian_state, norad_id=25544, force_properties=bad)
    assert named in str(made.value), str(made.value)


def test_a_satellite_without_elements_refuses_them_when_its_element_set_is_made():
    # Finite terms are all a satellite without elements can check; the elements set later
    # then cannot be loaded with them, and the conversion says why instead of panicking.
    sat = Satellite()
    sat.force_properties = iss_forces(mass=1e-300)
    assert sat.force_properties.mass == 1e-300
    with pytest.raises(ValueError, match="mass 1e-300"):
        sat.keplerian_state = iss().keplerian_state
    with pytest.raises(ValueError, match="mass 1e-300"):
        sat.to_tle()
    # Sound properties make the element set, and the satellite propagates as the lines do.
    sat.force_properties = iss_forces()
    oracle = Satrec.twoline2rv(*ISS, WGS72)
    got = sat.get_state_at_epoch(Epoch.from_days_since_1950(LATER, TimeSystem.UTC))
    assert math.dist(position(got), sgp4_position(oracle, LATER)) < 1e-6


@pytest.mark.parametrize(
    "changes, b_star",
    [
        (dict(mass=1000.0), -0.11606e-4 / 1000.0),
        (dict(drag_coefficient=0.0), 0.0),
        (dict(drag_area=0.0, srp_coefficient=0.0), 0.0),
        (dict(srp_coefficient=1.5, srp_area=20.0, mass=2.0), -0.11606e-4 / 2.0),  # GP sets carry B* alone
        (dict(mass=1e-3), -0.11606e-4 / 1e-3),
    ],
)
def test_sound_force_properties_are_taken(changes, b_star):
    sat = iss()
    sat.force_properties = iss_forces(**changes)
    assert sat.force_properties.b_star == pytest.approx(b_star, rel=1e-12, abs=1e-20)
    got = sat.get_state_at_epoch(Epoch.from_days_since_1950(LATER, TimeSystem.UTC))
    e, r, _ = iss_with_b_star(b_star).sgp4_tsince((LATER - ISS_EPOCH) * 1440.0)
    assert e == 0
    assert math.dist(position(got), r) < 1e-6
    assert sat.to_tle().b_star == sat.force_properties.b_star


def test_elements_that_do_not_load_are_not_blamed_on_the_force_properties():
    # SGP4 refuses the eccentricity with or without drag: the library's text alone.
    state = iss().keplerian_state
    elements = KeplerianElements(state.semi_major_axis, 1.2, state.inclination, state.raan,
                                 state.argument_of_perigee, state.mean_anomaly)
    beyond = KeplerianState(state.epoch, elements, state.frame, KeplerianType.MeanBrouwerGP)
    with pytest.raises(ValueError) as refused:
        TLE.from_elements(beyond, force_properties=iss_forces(mass=1e-3))
    assert "SGP4: mean eccentricity is out of range" in str(refused.value)
    assert "force properties" not in str(refused.value)


def satellite_with_elements():
    return iss()


def satellite_without_elements():
    return Satellite()


def satellite_with_an_osculating_state():
    """A satellite that holds an osculating state, which it keeps though it refuses it."""
    sat = Satellite()
    state = iss().keplerian_state
    elements = KeplerianElements(state.semi_major_axis, state.eccentricity, state.inclination, state.raan,
                                 state.argument_of_perigee, state.mean_anomaly)
    with pytest.raises(ValueError, match="osculating"):
        sat.keplerian_state = KeplerianState(state.epoch, elements, state.frame, KeplerianType.Osculating)
    assert sat.keplerian_state.type == KeplerianType.Osculating
    return sat


@pytest.mark.parametrize("holder", [satellite_with_elements, satellite_without_elements,
                                    satellite_with_an_osculating_state])
@pytest.mark.parametrize("value", [NAN, INF, -INF], ids=["nan", "inf", "-inf"])
@pytest.mark.parametrize("field", FIELDS + ("srp_area",))
def test_every_field_that_is_not_a_finite_number_is_refused_by_name(field, value, holder):
    # Whatever the satellite holds, nothing is stored, and the refusal names the field
    # and its value (a mass of inf would otherwise pass as a B* of 0: no drag at all).
    sat = holder()
    before = readable(sat.force_properties)
    lines = sat.to_tle().lines if holder is satellite_with_elements else None
    bad = iss_forces(**{field: value})
    named = f"force properties: {field} is not a finite number ({value})"
    with pytest.raises(ValueError) as refused:
        sat.force_properties = bad
    assert str(refused.value) == named
    assert readable(sat.force_properties) == before
    if lines is not None:
        assert sat.to_tle().lines == lines
    with pytest.raises(ValueError) as made:
        TLE.from_elements(iss().keplerian_state, norad_id=25544, force_properties=bad)
    assert str(made.value) == named


def test_a_refusal_blamed_on_the_force_properties_keeps_the_reason_sgp4_gave():
    # A mass of 1e-300 makes B* about -1.2e295: python3-sgp4 gives no finite state at the
    # epoch either. The refusal names the terms, then says what SGP4 met.
    bad = iss_forces(mass=1e-300)
    _, r, _ = iss_with_b_star(bad.b_star).sgp4_tsince(0.0)
    assert not all(math.isfinite(x) for x in r)

    def set_on_satellite():
        iss().force_properties = bad

    def make_element_set():
        TLE.from_elements(iss().keplerian_state, norad_id=25544, force_properties=bad)

    for attempt in (set_on_satellite, make_element_set):
        with pytest.raises(ValueError) as refused:
            attempt()
        blame, _, reason = str(refused.value).partition("): ")
        assert blame.startswith("force properties: the element set does not load with B* ")
        assert "mass 1e-300" in blame
        assert "satellite 25544" in reason and "the propagated state is not finite" in reason, reason
