"""Propagation of many TLEs to many epochs: TLE.propagate_batch, TLE.propagate_to_epochs and
BatchPropagator.propagate_batch give exactly the states of one-by-one propagation, and the
first failure in input order ends the batch with no result."""

import gc

import pytest
from tle_cases import DECAYING, ISS, leo_lines, with_checksum

from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import ReferenceFrame, TimeSystem
from orvantis._orvantis.propagation import BatchPropagator, InertialPropagator, PropagationBackend
from orvantis._orvantis.time import Epoch, TimeSpan


def flat(state):
    p, v, e = state.position, state.velocity, state.epoch
    return (p.x, p.y, p.z, v.x, v.y, v.z, e.days_since_1950, e.time_system, state.frame)


def one_by_one(tles, epochs):
    return [[flat(t.get_state_at_epoch(e)) for e in epochs] for t in tles]


def minute_epochs(start, count, system=TimeSystem.UTC):
    return [Epoch.from_days_since_1950(start + k / 1440.0, system) for k in range(count)]


@pytest.fixture(scope="module")
def leo_tles():
    return [TLE.from_lines(*pair) for pair in leo_lines(1000)]


def test_batch_of_1000_tles_by_1440_epochs_equals_one_by_one(leo_tles):
    epochs = minute_epochs(leo_tles[0].epoch.days_since_1950, 1440)
    rows = TLE.propagate_batch(leo_tles, epochs)
    assert len(rows) == 1000 and all(len(r) == 1440 for r in rows)
    assert [[flat(s) for s in row] for row in rows] == one_by_one(leo_tles, epochs)


def test_batch_propagator_and_propagate_to_epochs_equal_one_by_one(leo_tles):
    tles = leo_tles[:40]
    epochs = minute_epochs(tles[0].epoch.days_since_1950 - 0.5, 300, TimeSystem.TAI)
    expected = one_by_one(tles, epochs)
    bp = BatchPropagator()
    assert [[flat(s) for s in row] for row in bp.propagate_batch(tles, epochs)] == expected
    bp.set_backend(PropagationBackend.Cpu)
    bp.set_gpu_threshold(0)
    assert [[flat(s) for s in row] for row in bp.propagate_batch(tles, epochs)] == expected
    assert [[flat(s) for s in t.propagate_to_epochs(epochs)] for t in tles] == expected
    state = tles[0].propagate_to_epochs(epochs)[0]
    assert state.epoch.time_system == TimeSystem.TAI and state.frame == ReferenceFrame.TEME


def test_empty_inputs():
    tle = TLE.from_lines(*ISS)
    epochs = [tle.epoch]
    assert TLE.propagate_batch([], epochs) == []
    assert TLE.propagate_batch([], []) == []
    assert TLE.propagate_batch([tle, tle], []) == [[], []]
    assert BatchPropagator().propagate_batch([], epochs) == []
    assert BatchPropagator().propagate_batch([tle], []) == [[]]
    assert tle.propagate_to_epochs([]) == []


def decaying_with_b_star(field):
    """The decaying SL-6 R/B(2) set with another B* field (a larger one decays sooner)."""
    return TLE.from_lines(with_checksum(DECAYING[0][:53] + field + DECAYING[0][61:]), DECAYING[1])


def first_failure(tles, epochs):
    """(epoch index, error text) of the first failing (TLE, epoch) in input order."""
    for t in tles:
        for k, e in enumerate(epochs):
            try:
                t.get_state_at_epoch(e)
            except ValueError as err:
                return k, str(err)
    return None


@pytest.mark.parametrize("runner", ["tle", "batch_propagator"])
def test_first_failure_in_input_order_ends_the_batch(runner):
    """Row 600 decays about 490 min after the start, row 800 (larger B*) much sooner: the
    error is row 600's, the first failing (TLE, epoch) in input order."""
    good = [TLE.from_lines(*pair) for pair in leo_lines(1000, seed=3, epoch=DECAYING[0][18:32])]
    late, early = decaying_with_b_star(" 49949-3"), decaying_with_b_star(" 30000-1")
    tles = good[:600] + [late] + good[600:799] + [early] + good[799:]
    epochs = minute_epochs(late.epoch.days_since_1950, 1440)
    expected = first_failure(tles, epochs)
    assert expected == first_failure([late], epochs)
    assert first_failure([early], epochs)[0] < expected[0] < len(epochs)
    run = TLE.propagate_batch if runner == "tle" else BatchPropagator().propagate_batch
    with pytest.raises(ValueError) as info:
        run(tles, epochs)
    assert str(info.value) == "CPU propagation failed: " + expected[1]
    # Nothing half-done: the same TLEs still propagate in a good batch afterwards.
    rows = run(tles[:601], epochs[:100])
    assert [[flat(s) for s in row] for row in rows] == one_by_one(tles[:601], epochs[:100])


def test_failing_epoch_in_the_middle_of_propagate_to_epochs():
    tle = TLE.from_lines(*DECAYING)
    epochs = minute_epochs(tle.epoch.days_since_1950, 800)
    with pytest.raises(ValueError) as info:
        tle.propagate_to_epochs(epochs)
    assert str(info.value) == "CPU propagation failed: " + first_failure([tle], epochs)[1]
    assert len(tle.propagate_to_epochs(epochs[:400])) == 400


def test_the_same_tle_twice_and_clones_in_a_batch():
    tle = TLE.from_lines(*ISS)
    prop = InertialPropagator.from_tle(tle)
    epochs = [tle.epoch + TimeSpan.from_minutes(m) for m in (0.0, 90.0, 1000.0)]
    rows = TLE.propagate_batch([tle, tle], epochs)
    assert [flat(s) for s in rows[0]] == [flat(s) for s in rows[1]]
    assert [flat(prop.get_cartesian_state_at_epoch(e)) for e in epochs] == [flat(s) for s in rows[0]]


def test_element_sets_live_as_long_as_any_holder():
    """Two TLEs read from the same lines are two element sets; releasing one leaves the other
    propagating, and a propagator's clone outlives the TLE it was made from."""
    a, b = TLE.from_lines(*ISS), TLE.from_lines(*ISS)
    e = a.epoch + TimeSpan.from_minutes(42.0)
    expected = flat(a.get_state_at_epoch(e))
    prop = InertialPropagator.from_tle(a)
    del a
    gc.collect()
    assert flat(b.get_state_at_epoch(e)) == expected
    assert flat(prop.get_cartesian_state_at_epoch(e)) == expected
    del b
    gc.collect()
    assert flat(prop.get_cartesian_state_at_epoch(e)) == expected
    assert flat(TLE.propagate_batch([TLE.from_lines(*ISS)], [e])[0][0]) == expected
