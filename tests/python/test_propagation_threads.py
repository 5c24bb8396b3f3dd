"""Batch propagation releases the interpreter lock and keeps its objects borrowed meanwhile:
a conflicting call from another Python thread fails at once instead of waiting."""

import threading
import time

import pytest
from tle_cases import leo_lines

from orvantis._orvantis.elements import TLE
from orvantis._orvantis.propagation import BatchPropagator, PropagationBackend
from orvantis._orvantis.time import Epoch

TIME_LIMIT = 60.0  # seconds spent looking for an overlap before the test gives up


@pytest.fixture(scope="module")
def tles():
    return [TLE.from_lines(*pair) for pair in leo_lines(300, seed=11)]


def epochs_for(tles, count):
    start = tles[0].epoch.days_since_1950
    return [Epoch.from_days_since_1950(start + k / 1440.0, tles[0].epoch.time_system) for k in range(count)]


def run_in_thread(fn):
    box = {}

    def body():
        try:
            box["result"] = fn()
        except BaseException as e:  # reported by the caller
            box["error"] = e

    t = threading.Thread(target=body)
    t.start()
    return t, box


def test_setters_during_propagate_batch_raise_already_borrowed(tles):
    bp = BatchPropagator()
    count = 500
    seen = {"refused": []}
    deadline = time.monotonic() + TIME_LIMIT
    while not seen["refused"] and time.monotonic() < deadline:
        epochs = epochs_for(tles, count)
        worker, box = run_in_thread(lambda: bp.propagate_batch(tles, epochs))
        while worker.is_alive():
            for setter in (lambda: bp.set_gpu_threshold(5), lambda: bp.set_backend(PropagationBackend.Cpu)):
                try:
                    setter()
                except RuntimeError as e:
                    seen["refused"].append(str(e))
            # A shared borrow (a read) never conflicts with the running batch.
            assert bp.is_gpu_available() is False
            time.sleep(0.0005)
        worker.join()
        assert "error" not in box, box.get("error")
        assert len(box["result"]) == len(tles)
        count = min(2 * count, 4000)  # a longer call gives the main thread more chances
    assert seen["refused"], "no overlap observed within the time limit"
    assert set(seen["refused"]) == {"Already borrowed"}
    # Once the call is over the propagator can be changed again.
    bp.set_backend(PropagationBackend.Cpu)
    bp.set_gpu_threshold(7)


def test_caller_list_may_change_while_the_batch_runs(tles):
    """TLE.propagate_batch works on clones: emptying the caller's list meanwhile changes
    nothing in the result."""
    mine = list(tles)
    epochs = epochs_for(tles, 1440)
    expected_last = [s.position.x for s in TLE.propagate_batch([tles[-1]], epochs)[0]]
    worker, box = run_in_thread(lambda: TLE.propagate_batch(mine, epochs))
    mine.clear()
    worker.join()
    assert "error" not in box, box.get("error")
    rows = box["result"]
    assert len(rows) == len(tles) and [s.position.x for s in rows[-1]] == expected_last


def test_concurrent_batches_from_several_threads_agree(tles):
    epochs = epochs_for(tles, 200)
    reference = [[s.position.x for s in row] for row in TLE.propagate_batch(tles, epochs)]
    runs = [run_in_thread(lambda: TLE.propagate_batch(tles, epochs)) for _ in range(4)]
    for worker, box in runs:
        worker.join()
        assert "error" not in box, box.get("error")
        assert [[s.position.x for s in row] for row in box["result"]] == reference
