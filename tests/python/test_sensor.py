"""Sensor: the record and its binding rules; an Observation made from a sensor holds a copy
of it. The bodies submodule lists its classes."""

import math

import pytest

from orvantis._orvantis.elements import CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch


def test_new_sensor_has_only_the_angular_noise():
    from orvantis._orvantis.bodies import Sensor

    s = Sensor(0.01)
    assert len(s.id) == 36 and s.id != Sensor(0.01).id
    assert s.name is None and s.angular_noise == 0.01
    assert (s.range_noise, s.range_rate_noise, s.angular_rate_noise) == (None, None, None)


@pytest.mark.parametrize("attribute, value", [("range_noise", 0.5), ("range_rate_noise", 1e-3),
                                              ("angular_rate_noise", 1e-4), ("name", "telescope"), ("id", "s-1")])
def test_settable_attributes_take_their_type(attribute, value):
    from orvantis._orvantis.bodies import Sensor

    s = Sensor(0.01)
    setattr(s, attribute, value)
    assert getattr(s, attribute) == value


@pytest.mark.parametrize(
    "attribute, value, argument",
    [("range_noise", None, "range_noise"), ("range_rate_noise", None, "range_rate_noise"),
     ("angular_rate_noise", "x", "angular_rate_noise"), ("name", None, "name"), ("id", 3, "id")],
)
def test_setters_refuse_other_types(attribute, value, argument):
    from orvantis._orvantis.bodies import Sensor

    s = Sensor(0.01)
    s.range_noise = 0.5
    with pytest.raises(TypeError, match=f"^argument '{argument}': "):
        setattr(s, attribute, value)
    assert s.range_noise == 0.5


@pytest.mark.parametrize("attribute", ["id", "name", "range_noise", "range_rate_noise", "angular_rate_noise"])
def test_attributes_cannot_be_deleted(attribute):
    from orvantis._orvantis.bodies import Sensor

    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(Sensor(0.01), attribute)


def test_angular_noise_is_read_only():
    from orvantis._orvantis.bodies import Sensor

    with pytest.raises(AttributeError):
        Sensor(0.01).angular_noise = 0.02
    with pytest.raises(TypeError, match="^argument 'angular_noise': "):
        Sensor("x")


def test_observation_holds_a_copy_of_its_sensor():
    from orvantis._orvantis.bodies import Sensor
    from orvantis._orvantis.estimation import Observation

    s = Sensor(0.01)
    s.name = "telescope"
    s.range_noise = 0.5
    t = Epoch.from_days_since_1950(21448.6, TimeSystem.UTC)
    obs = Observation(s, t, TopocentricElements(120.0, -10.0), CartesianVector(6378.135, 0.0, 0.0))
    s.name = "changed"
    got = obs.sensor
    assert (got.id, got.name, got.angular_noise, got.range_noise, got.range_rate_noise) == (
        s.id, "telescope", 0.01, 0.5, None)
    assert (obs.right_ascension, obs.declination) == (120.0, -10.0)
    assert obs.epoch.days_since_1950 == 21448.6
    assert len(obs.id) == 36


@pytest.mark.parametrize("system", [TimeSystem.TT, TimeSystem.UT1])
def test_observation_at_an_epoch_without_greenwich_angle_is_a_runtime_error(system):
    from orvantis._orvantis.bodies import Sensor
    from orvantis._orvantis.estimation import Observation

    t = Epoch.from_days_since_1950(21448.6, system)
    with pytest.raises(RuntimeError, match=f"^Conversion from {system.value} to UT1 not implemented$"):
        Observation(Sensor(0.01), t, TopocentricElements(0.0, 0.0), CartesianVector(6378.135, 0.0, 0.0))


def test_observation_arguments_are_type_checked():
    from orvantis._orvantis.bodies import Sensor
    from orvantis._orvantis.estimation import Observation

    t = Epoch.from_days_since_1950(21448.6, TimeSystem.UTC)
    with pytest.raises(TypeError, match="^argument 'sensor': "):
        Observation(0.01, t, TopocentricElements(0.0, 0.0), CartesianVector(6378.135, 0.0, 0.0))
    with pytest.raises(TypeError, match="^argument 'observer_teme_position': "):
        Observation(Sensor(0.01), t, TopocentricElements(0.0, 0.0), (6378.135, 0.0, 0.0))


def test_bodies_submodule_lists_its_classes_in_order():
    import sys

    import orvantis._orvantis  # noqa: F401
    from orvantis._orvantis.bodies import Observatory  # noqa: F401

    bodies = sys.modules["orvantis._orvantis.bodies"]
    order = ["Satellite", "Constellation", "Sensor", "Observatory"]
    present = [name for name in bodies.__all__]
    assert set(present) <= set(order)
    assert {"Satellite", "Sensor", "Observatory"} <= set(present)
    assert present == [name for name in order if name in present]
