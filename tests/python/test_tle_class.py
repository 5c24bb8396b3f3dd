"""The Python class TLE: construction from elements, attributes, signatures and argument errors."""

import math

import pytest
from tle_cases import ISS

from orvantis._orvantis.elements import TLE, CartesianState, KeplerianElements, KeplerianState
from orvantis._orvantis.enums import Classification, KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.propagation import ForceProperties, InertialPropagator
from orvantis._orvantis.time import Epoch

MU_WGS72 = 398600.8


def circular_state(kind=KeplerianType.MeanKozaiGP, system=TimeSystem.UTC, a=7000.0):
    return KeplerianState(
        Epoch.from_iso("2024-03-01T00:00:00", system),
        KeplerianElements(a, 0.0, 0.0, 0.0, 0.0, 0.0),
        ReferenceFrame.TEME,
        kind,
    )


def test_from_elements_defaults():
    tle = TLE.from_elements(circular_state())
    assert (tle.id, tle.norad_id, tle.name, tle.designator) == ("SAT-99999", 99999, None, "")
    assert tle.classification == Classification.Unclassified
    assert tle.b_star == 0.01 / 12.741621
    assert tle.b_term == 0.01 and tle.agom == 1.0 / 1.0 * 0.03
    f = InertialPropagator.from_tle(tle).force_properties
    assert (f.srp_coefficient, f.drag_coefficient, f.drag_area, f.mass) == (0.03, 0.01, 1.0, 1.0)
    assert (f.mean_motion_dot, f.mean_motion_dot_dot) == (0.0, 0.0)


@pytest.mark.parametrize(
    "kwargs, expected_id",
    [
        (dict(norad_id=12345), "SAT-12345"),
        (dict(norad_id=12345, name="ALPHA"), "ALPHA"),
        (dict(name=""), ""),
        (dict(norad_id=339999), "SAT-339999"),  # the largest number the lines hold
    ],
)
def test_from_elements_id_is_the_name_or_sat_number(kwargs, expected_id):
    tle = TLE.from_elements(circular_state(), **kwargs)
    assert tle.id == expected_id
    assert tle.name == kwargs.get("name")


def test_from_elements_keeps_what_it_is_given():
    force = ForceProperties(1.2, 2.0, 2.2, 3.0, 4.0, 1e-5, 1e-9)
    state = circular_state(KeplerianType.MeanBrouwerGP, TimeSystem.TAI)
    tle = TLE.from_elements(state, 4242, "X", Classification.Secret, "24001A", force)
    assert (tle.norad_id, tle.name, tle.classification, tle.designator) == (4242, "X", Classification.Secret, "24001A")
    assert tle.type == KeplerianType.MeanBrouwerGP
    assert tle.epoch.time_system == TimeSystem.TAI  # not converted
    assert tle.b_star == 3.0 / 4.0 * 2.2 / 12.741621
    assert tle.b_term == 3.0 / 4.0 * 2.2 and tle.agom == 2.0 / 4.0 * 1.2
    assert (tle.mean_motion_dot, tle.mean_motion_dot_dot) == (1e-5, 1e-9)
    assert tle.semi_major_axis == 7000.0
    force.mass = 1.0  # the TLE holds its own copy
    assert tle.b_term == 3.0 / 4.0 * 2.2


def test_derived_attributes():
    state = KeplerianState(
        Epoch.from_iso("2024-03-01T00:00:00", TimeSystem.UTC),
        KeplerianElements(8000.0, 0.1, 30.0, 40.0, 50.0, 60.0),
        ReferenceFrame.TEME,
        KeplerianType.MeanBrouwerGP,
    )
    tle = TLE.from_elements(state)
    assert (tle.eccentricity, tle.inclination, tle.raan, tle.argument_of_perigee, tle.mean_anomaly) == (
        0.1, 30.0, 40.0, 50.0, 60.0)
    assert tle.apoapsis == pytest.approx(8800.0, rel=1e-15)
    assert tle.periapsis == pytest.approx(7200.0, rel=1e-15)
    assert tle.mean_motion == pytest.approx(math.sqrt(MU_WGS72 / 8000.0**3) * 86400.0 / (2 * math.pi), rel=1e-14)


def test_cartesian_state_is_the_two_body_conversion_without_sgp4():
    tle = TLE.from_elements(circular_state())
    s = tle.cartesian_state
    assert isinstance(s, CartesianState) and s.frame == ReferenceFrame.TEME
    assert (s.position.x, s.position.y, s.position.z) == pytest.approx((7000.0, 0.0, 0.0), abs=1e-9)
    assert (s.velocity.x, s.velocity.z) == pytest.approx((0.0, 0.0), abs=1e-12)
    assert s.velocity.y == pytest.approx(math.sqrt(MU_WGS72 / 7000.0), rel=1e-6)
    # SGP4 at the epoch differs from the two-body state of the mean elements.
    sgp4 = tle.get_state_at_epoch(tle.epoch)
    assert abs(sgp4.position.x - 7000.0) > 1e-3


def test_from_elements_refused_by_the_libraries():
    bad = KeplerianState(
        Epoch.from_iso("2024-03-01T00:00:00", TimeSystem.UTC),
        KeplerianElements(7000.0, 1.5, 30.0, 0.0, 0.0, 0.0),
        ReferenceFrame.TEME,
        KeplerianType.MeanKozaiGP,
    )
    with pytest.raises(ValueError) as info:
        TLE.from_elements(bad)
    assert str(info.value)


def test_no_constructor_no_setters_identity_comparison():
    with pytest.raises(TypeError):
        TLE()
    tle = TLE.from_lines(*ISS)
    for attr in ("id", "name", "norad_id", "epoch", "lines", "semi_major_axis", "b_star"):
        with pytest.raises(AttributeError):
            setattr(tle, attr, getattr(tle, attr))
    other = TLE.from_lines(*ISS)
    assert tle == tle and tle != other


def test_attribute_values_are_new_objects():
    tle = TLE.from_lines(*ISS)
    assert tle.epoch is not tle.epoch
    e = tle.epoch
    assert e.days_since_1950 == tle.epoch.days_since_1950


@pytest.mark.parametrize(
    "name, signature",
    [
        ("from_lines", "(line_1, line_2, line_3=None)"),
        ("from_elements",
         "(keplerian_state, norad_id=99999, name=None, classification=None, designator=None, force_properties=None)"),
        ("propagate_batch", "(tles, epochs)"),
        ("get_state_at_epoch", "($self, epoch)"),
        ("get_keplerian_state_at_epoch", "($self, epoch)"),
        ("propagate_to_epochs", "($self, epochs)"),
    ],
)
def test_text_signatures(name, signature):
    assert getattr(TLE, name).__text_signature__ == signature


def epoch():
    return Epoch.from_iso("2024-03-01T00:00:00", TimeSystem.UTC)


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda t: TLE.from_lines(1, ISS[1]), "line_1"),
        (lambda t: TLE.from_lines(ISS[0], None), "line_2"),
        (lambda t: TLE.from_lines("n", ISS[0], 3.0), "line_3"),
        (lambda t: TLE.from_elements("state"), "keplerian_state"),
        (lambda t: TLE.from_elements(circular_state(), norad_id=None), "norad_id"),
        (lambda t: TLE.from_elements(circular_state(), norad_id="1"), "norad_id"),
        (lambda t: TLE.from_elements(circular_state(), name=5), "name"),
        (lambda t: TLE.from_elements(circular_state(), classification="U"), "classification"),
        (lambda t: TLE.from_elements(circular_state(), designator=5), "designator"),
        (lambda t: TLE.from_elements(circular_state(), force_properties=1.0), "force_properties"),
        (lambda t: t.get_state_at_epoch(27000.0), "epoch"),
        (lambda t: t.get_keplerian_state_at_epoch(None), "epoch"),
        (lambda t: t.propagate_to_epochs("2024"), "epochs"),
        (lambda t: t.propagate_to_epochs([epoch(), 1.0]), "epochs"),
        (lambda t: TLE.propagate_batch(t, [epoch()]), "tles"),
        (lambda t: TLE.propagate_batch([t, "x"], [epoch()]), "tles"),
        (lambda t: TLE.propagate_batch([t], [epoch(), t]), "epochs"),
    ],
)
def test_argument_errors_name_the_argument(call, argument):
    tle = TLE.from_lines(*ISS)
    with pytest.raises(TypeError, match=f"^argument '{argument}': "):
        call(tle)


def test_missing_and_surplus_arguments():
    tle = TLE.from_lines(*ISS)
    with pytest.raises(TypeError):
        TLE.from_lines(ISS[0])
    with pytest.raises(TypeError):
        tle.get_state_at_epoch()
    with pytest.raises(TypeError):
        TLE.from_lines(ISS[0], ISS[1], None, None)
    with pytest.raises(TypeError):
        tle.get_state_at_epoch(epoch(), bogus=1)
    # Keywords are accepted under the parameter names.
    assert TLE.from_lines(line_1=ISS[0], line_2=ISS[1]).norad_id == 25544
    assert tle.get_state_at_epoch(epoch=tle.epoch).epoch.days_since_1950 == tle.epoch.days_since_1950
