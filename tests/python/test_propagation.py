"""The propagation submodule: InertialPropagator, BatchPropagator, PropagationBackend and
SGP4Output."""

import pytest
from tle_cases import DECAYING, GEO, ISS, as_brouwer_set

import orvantis._orvantis.propagation as propagation
from orvantis._orvantis.elements import TLE, CartesianState, KeplerianState
from orvantis._orvantis.enums import KeplerianType, TimeSystem
from orvantis._orvantis.propagation import (
    BatchPropagator,
    ForceProperties,
    InertialPropagator,
    PropagationBackend,
    SGP4Output,
)
from orvantis._orvantis.time import Epoch, TimeSpan


def flat(state):
    p, v = state.position, state.velocity
    return (p.x, p.y, p.z, v.x, v.y, v.z, state.epoch.days_since_1950, state.epoch.time_system)


def kep(state):
    return (state.semi_major_axis, state.eccentricity, state.inclination, state.raan,
            state.argument_of_perigee, state.mean_anomaly, state.epoch.days_since_1950, state.type)


def test_submodule_lists_classes_then_functions_in_order():
    assert propagation.__all__ == [
        "ForceProperties", "InertialPropagator", "SGP4Output", "BatchPropagator", "PropagationBackend",
        "b_star_to_drag_coefficient", "drag_coefficient_to_b_star",
    ]


@pytest.mark.parametrize("lines", [ISS, DECAYING, as_brouwer_set(GEO, 4)], ids=["iss", "decaying", "xp"])
def test_inertial_propagator_answers_as_its_tle(lines):
    """Equal to the TLE's own answers where they succeed, None where they raise."""
    tle = TLE.from_lines(*lines)
    prop = InertialPropagator.from_tle(tle)
    for minutes in range(0, 2880, 97):
        e = tle.epoch + TimeSpan.from_minutes(minutes)
        try:
            expected = flat(tle.get_state_at_epoch(e))
        except ValueError:
            expected = None
        got = prop.get_cartesian_state_at_epoch(e)
        assert (None if got is None else flat(got)) == expected
        try:
            expected_kep = kep(tle.get_keplerian_state_at_epoch(e))
        except ValueError:
            expected_kep = None
        got_kep = prop.get_keplerian_state_at_epoch(e)
        assert (None if got_kep is None else kep(got_kep)) == expected_kep


def test_inertial_propagator_attributes_are_copies_of_the_tle():
    tle = TLE.from_lines(*as_brouwer_set(GEO, 4, agom=0.0123))
    prop = InertialPropagator.from_tle(tle)
    state = prop.keplerian_state
    assert isinstance(state, KeplerianState) and state.type == KeplerianType.MeanBrouwerXP
    assert (state.semi_major_axis, state.eccentricity, state.mean_anomaly) == (
        tle.semi_major_axis, tle.eccentricity, tle.mean_anomaly)
    assert state.epoch.days_since_1950 == tle.epoch.days_since_1950
    f = prop.force_properties
    assert isinstance(f, ForceProperties) and (f.srp_coefficient, f.drag_coefficient) == (0.0123, tle.b_term)
    f.drag_coefficient = 99.0
    assert prop.force_properties.drag_coefficient == tle.b_term
    for attr in ("keplerian_state", "force_properties"):
        with pytest.raises(AttributeError):
            setattr(prop, attr, getattr(prop, attr))


def test_inertial_propagator_has_no_constructor():
    with pytest.raises(TypeError):
        InertialPropagator()
    with pytest.raises(TypeError, match="^argument 'tle': "):
        InertialPropagator.from_tle(ISS)
    prop = InertialPropagator.from_tle(TLE.from_lines(*ISS))
    with pytest.raises(TypeError, match="^argument 'epoch': "):
        prop.get_cartesian_state_at_epoch(21448.5)
    with pytest.raises(TypeError, match="^argument 'epoch': "):
        prop.get_keplerian_state_at_epoch("2008-09-20")


def test_batch_propagator_settings_change_nothing():
    tle = TLE.from_lines(*ISS)
    epochs = [tle.epoch + TimeSpan.from_minutes(m) for m in (0.0, 10.0)]
    bp = BatchPropagator()
    reference = [[flat(s) for s in row] for row in bp.propagate_batch([tle], epochs)]
    for backend in (PropagationBackend.Cpu, PropagationBackend.Auto):
        for threshold in (0, 1, 1000, 2**64 - 1):
            assert bp.set_backend(backend) is None
            assert bp.set_gpu_threshold(threshold) is None
            assert bp.is_gpu_available() is False
            assert [[flat(s) for s in row] for row in bp.propagate_batch([tle], epochs)] == reference
    rows = bp.propagate_batch(tles=[tle], epochs=epochs)
    assert isinstance(rows, list) and isinstance(rows[0], list) and isinstance(rows[0][0], CartesianState)


@pytest.mark.parametrize(
    "call, exception, pattern",
    [
        (lambda bp: bp.set_gpu_threshold(-1), OverflowError, None),
        (lambda bp: bp.set_gpu_threshold(2**64), OverflowError, None),
        (lambda bp: bp.set_gpu_threshold(1.5), TypeError, "^argument 'threshold': "),
        (lambda bp: bp.set_backend(1), TypeError, "^argument 'backend': "),
        (lambda bp: bp.set_backend(None), TypeError, "^argument 'backend': "),
        (lambda bp: bp.propagate_batch(None, []), TypeError, "^argument 'tles': "),
        (lambda bp: bp.propagate_batch([], "abc"), TypeError, "^argument 'epochs': "),
        (lambda bp: BatchPropagator(1), TypeError, None),
    ],
)
def test_batch_propagator_argument_errors(call, exception, pattern):
    bp = BatchPropagator()
    with pytest.raises(exception, match=pattern):
        call(bp)


def test_batch_propagator_fields_are_not_readable():
    bp = BatchPropagator()
    for attr in ("backend", "gpu_threshold"):
        assert not hasattr(bp, attr)


def test_propagation_backend():
    assert (int(PropagationBackend.Auto), int(PropagationBackend.Cpu)) == (0, 1)
    assert repr(PropagationBackend.Auto) == "PropagationBackend.Auto"
    assert repr(PropagationBackend.Cpu) == "PropagationBackend.Cpu"
    # Created once with the type; objects compare by identity.
    assert PropagationBackend.Cpu is PropagationBackend.Cpu
    assert PropagationBackend.Auto == PropagationBackend.Auto
    assert PropagationBackend.Auto != PropagationBackend.Cpu
    with pytest.raises(TypeError):
        PropagationBackend()


def test_sgp4_output_has_attributes_and_no_constructor():
    """No operation produces an SGP4Output: the class offers its four attributes only."""
    with pytest.raises(TypeError):
        SGP4Output()
    public = sorted(a for a in SGP4Output.__dict__ if not a.startswith("_"))
    assert public == ["cartesian_state", "geodetic_position", "mean_elements", "osculating_elements"]


@pytest.mark.parametrize(
    "owner, name, signature",
    [
        (InertialPropagator, "from_tle", "(tle)"),
        (InertialPropagator, "get_cartesian_state_at_epoch", "($self, epoch)"),
        (InertialPropagator, "get_keplerian_state_at_epoch", "($self, epoch)"),
        (BatchPropagator, "set_backend", "($self, backend)"),
        (BatchPropagator, "set_gpu_threshold", "($self, threshold)"),
        (BatchPropagator, "is_gpu_available", "($self)"),
        (BatchPropagator, "propagate_batch", "($self, tles, epochs)"),
        (propagation, "drag_coefficient_to_b_star", "(drag_coefficient)"),
    ],
)
def test_text_signatures(owner, name, signature):
    assert getattr(owner, name).__text_signature__ == signature


def test_class_text_signatures():
    assert BatchPropagator.__text_signature__ == "()"
    assert ForceProperties.__text_signature__ == (
        "(srp_coefficient, srp_area, drag_coefficient, drag_area, mass, mean_motion_dot, mean_motion_dot_dot)")


def test_epoch_time_system_is_carried_not_converted():
    tle = TLE.from_lines(*ISS)
    prop = InertialPropagator.from_tle(tle)
    days = tle.epoch.days_since_1950 + 0.1
    tt = prop.get_keplerian_state_at_epoch(Epoch.from_days_since_1950(days, TimeSystem.TT))
    utc = prop.get_keplerian_state_at_epoch(Epoch.from_days_since_1950(days, TimeSystem.UTC))
    assert tt.epoch.time_system == TimeSystem.TT
    assert kep(tt)[:6] == kep(utc)[:6]
