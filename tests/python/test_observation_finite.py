"""An Observation holds finite values: the constructor and every setter refuse NaN and
infinities with ValueError naming the field, and a refused setter leaves the observation as it
was. Grouping many observations whose epochs print alike still gives one collection per
key, in the order of first appearance (its cost is measured in bench/bench_grouping.py)."""
import math
import re

import pytest

from orvantis._orvantis.bodies import Sensor
from orvantis._orvantis.elements import CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.time import Epoch

EPOCH = 27089.5
SITE = (-2500.0, 4500.0, 3600.0)
BAD = [math.nan, math.inf, -math.inf]


def make(day=EPOCH, site=SITE, sensor=None, **measured):
    te = TopocentricElements(measured.pop("right_ascension", 10.0), measured.pop("declination", 20.0))
    values = dict(range=800.0, range_rate=-1.5, right_ascension_rate=0.01, declination_rate=-0.02)
    values.update(measured)
    for name, value in values.items():
        setattr(te, name, value)
    return Observation(sensor or Sensor(0.002), Epoch.from_days_since_1950(day, TimeSystem.UTC), te,
                       CartesianVector(*site))


def snapshot(o):
    return (o.id, o.epoch.days_since_1950, o.right_ascension, o.declination, o.range, o.range_rate,
            o.right_ascension_rate, o.declination_rate, o.observed_satellite_id)


@pytest.mark.parametrize("bad", BAD, ids=["nan", "inf", "-inf"])
@pytest.mark.parametrize("field, spoil", [
    ("epoch", lambda v: dict(day=v)),
    ("observer_teme_position.x", lambda v: dict(site=(v, SITE[1], SITE[2]))),
    ("observer_teme_position.y", lambda v: dict(site=(SITE[0], v, SITE[2]))),
    ("observer_teme_position.z", lambda v: dict(site=(SITE[0], SITE[1], v))),
    ("right_ascension", lambda v: dict(right_ascension=v)),
    ("declination", lambda v: dict(declination=v)),
    ("range", lambda v: dict(range=v)),
    ("range_rate", lambda v: dict(range_rate=v)),
    ("right_ascension_rate", lambda v: dict(right_ascension_rate=v)),
    ("declination_rate", lambda v: dict(declination_rate=v)),
])
def test_constructor_refuses_values_that_are_not_finite(field, spoil, bad):
    with pytest.raises(ValueError, match=rf"^{re.escape(field)} must be a finite"):
        make(**spoil(bad))


@pytest.mark.parametrize("bad", BAD, ids=["nan", "inf", "-inf"])
@pytest.mark.parametrize("field", ["right_ascension", "declination", "range", "range_rate"])
def test_setters_refuse_values_that_are_not_finite_and_change_nothing(field, bad):
    o = make()
    o.observed_satellite_id = "25544"
    before = snapshot(o)
    direction_before = ObservationCollection([o]).sensor_direction
    with pytest.raises(ValueError, match=rf"^{field} must be a finite number, got {bad}$"):
        setattr(o, field, bad)
    assert snapshot(o) == before
    # The direction the observation is measured along is untouched too.
    d = ObservationCollection([o]).sensor_direction
    assert (d.x, d.y, d.z) == (direction_before.x, direction_before.y, direction_before.z)


def test_finite_and_absent_values_are_still_taken():
    o = make()
    o.range = None
    o.range_rate = 2.5
    o.right_ascension = 359.5
    o.declination = -89.0
    assert (o.range, o.range_rate, o.right_ascension, o.declination) == (None, 2.5, 359.5, -89.0)


def test_get_list_of_many_keys_that_print_alike():
    # Epochs 1e-11 day apart share their millisecond text; two sensors, three rounds: every
    # (epoch, sensor) its own collection, in the order of its first observation.
    epochs, rounds = 400, 3
    a, b = Sensor(0.002), Sensor(0.002)
    a.id, b.id = "A", "B"
    obs = []
    for i in range(2 * epochs * rounds):
        e, s = i % epochs, (i // epochs) % 2
        obs.append(make(day=EPOCH + e * 1e-11, sensor=(a, b)[s], right_ascension=i / 1000.0))
    assert obs[0].epoch.to_iso() == obs[epochs - 1].epoch.to_iso()
    collections = ObservationCollection.get_list(obs)
    assert [[o.right_ascension for o in c.observations] for c in collections] == [
        [(r * 2 * epochs + k) / 1000.0 for r in range(rounds)] for k in range(2 * epochs)]
