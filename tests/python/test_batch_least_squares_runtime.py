"""BatchLeastSquares at run time: solve() releases the interpreter lock while it holds the
estimator, its Debug records reach Python's logging, and the timing and trace lines reach
standard error when the environment asks for them."""

import json
import os
import threading

import pytest

from test_batch_least_squares import ISS, displaced, observe

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.estimation import BatchLeastSquares

HERE = os.path.dirname(os.path.abspath(__file__))


def test_solve_runs_without_the_interpreter_lock_and_holds_the_estimator():
    # A manoeuvre solve runs a dozen fits: long enough to be seen from Python meanwhile.
    bls = BatchLeastSquares(observe(ISS, 1.0, step_s=10.0), Satellite.from_tle(TLE.from_lines(*displaced(ISS))))
    bls.estimate_maneuver = True
    errors, done = [], threading.Event()

    def run():
        try:
            bls.solve()
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(e)
        finally:
            done.set()

    worker = threading.Thread(target=run)
    worker.start()
    read_refused = solve_refused = False
    while not done.is_set():
        try:
            bls.converged
        except RuntimeError as e:
            assert str(e) == "Already mutably borrowed"
            read_refused = True
        if not read_refused:
            continue  # solve() has not taken the estimator yet
        try:
            bls.solve()
        except RuntimeError as e:
            assert str(e) == "Already borrowed"
            solve_refused = True
        try:
            bls.max_iterations = 3
        except RuntimeError as e:
            assert str(e) == "Already borrowed"
    worker.join()
    assert not errors, errors
    # This thread ran Python code while solve() was busy, and was refused the estimator.
    assert read_refused and solve_refused


def test_debug_records_and_diagnostic_lines(run_py):
    code = f"""
import json, logging, sys
sys.path.insert(0, {HERE!r})
from test_batch_least_squares import ISS, displaced, observe
from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.estimation import BatchLeastSquares

class Keep(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.records = []
    def emit(self, record):
        self.records.append((record.name, record.levelname, record.getMessage()))

keep = Keep()
logging.basicConfig(level=logging.DEBUG, handlers=[keep])
obs = observe(ISS, 0.2, step_s=120.0)
bls = BatchLeastSquares(obs, Satellite.from_tle(TLE.from_lines(*displaced(ISS))))
bls.solve()
print(json.dumps(dict(records=keep.records, n=len(obs), iterations=bls.iteration_count, rms=bls.rms)))
"""
    proc = run_py(code, env={"ORVANTIS_BLS_TIMING": "", "ORVANTIS_BLS_TRACE": "yes"})
    out = json.loads(proc.stdout.strip().splitlines()[-1])
    mine = [r for r in out["records"] if r[0] == "orvantis.estimation.batch_least_squares"]
    n, iterations = out["n"], out["iterations"]
    assert all(level == "DEBUG" for _, level, _ in mine)
    messages = [m for _, _, m in mine]
    assert messages[:-1] == [m for m in messages if m.startswith("BLS iteration ")]
    assert [m.split()[2] for m in messages[:-1]] == [str(i) for i in range(1, iterations + 1)]
    assert all(m.endswith(" weighted RMS") for m in messages[:-1])
    assert messages[-1] == f"BLS converged in {iterations} iterations with {out['rms']:.3f} RMS"

    lines = proc.stderr.splitlines()
    timing = [l.split()[2] for l in lines if l.startswith("BLS timing: ")]
    assert timing == ["predicted_measurements", "jacobians", "normal_equations", "solve",
                      "iteration_total"] * iterations
    assert sum(" BLS predicted start idx=" in l for l in lines) == n * iterations
    assert sum(" BLS predicted end idx=" in l and l.endswith("ok=true") for l in lines) == n * iterations
    assert sum(" BLS jacobian start col=" in l for l in lines) == 6 * iterations
    assert sum(" BLS jacobian end col=" in l for l in lines) == 6 * iterations
    assert all(l.startswith("[tid=ThreadId(") for l in lines if " BLS " in l and not l.startswith("BLS"))


def test_no_diagnostic_lines_by_default(run_py):
    code = f"""
import sys
sys.path.insert(0, {HERE!r})
from test_batch_least_squares import ISS, displaced, observe
from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.estimation import BatchLeastSquares
bls = BatchLeastSquares(observe(ISS, 0.2, step_s=120.0), Satellite.from_tle(TLE.from_lines(*displaced(ISS))))
bls.solve()
print(bls.converged)
"""
    proc = run_py(code)
    assert proc.stdout.strip().splitlines()[-1] == "True"
    assert "BLS" not in proc.stderr


def test_fit_of_an_extended_set_is_the_same_on_any_number_of_threads(run_py):
    # Predictions run in parallel without a lock: the fit (elements, drag and radiation
    # pressure) and the error of a failing prediction (an observation long before the epoch,
    # its text read from the libraries' last error message) must not depend on the pool.
    code = f"""
import json, sys
sys.path.insert(0, {HERE!r})
from test_batch_least_squares import ISS, SITES, displaced, observe, site_teme
from tle_cases import as_brouwer_set
from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

xp = as_brouwer_set(ISS, 4, agom=0.02)
obs = observe(ISS, 0.5, step_s=60.0)
bls = BatchLeastSquares(obs, Satellite.from_tle(TLE.from_lines(*displaced(xp))))
bls.estimate_drag = True
bls.estimate_srp = True
bls.solve()
e = bls.current_estimate.keplerian_state
f = bls.current_estimate.force_properties
fit = [v.hex() for v in (e.semi_major_axis, e.eccentricity, e.inclination, e.raan, e.argument_of_perigee,
                         e.mean_anomaly, f.drag_coefficient, f.srp_coefficient, bls.rms)]
t = obs[0].epoch.days_since_1950 - 20000.0
late = Observation(Sensor(0.002), Epoch.from_days_since_1950(t, TimeSystem.UTC), TopocentricElements(10.0, 20.0),
                   CartesianVector(*site_teme(SITES[0], t)[0]))
failing = BatchLeastSquares(obs[:len(obs) // 2] + [late] + obs[len(obs) // 2:], bls.current_estimate)
try:
    failing.solve()
    error = None
except RuntimeError as exc:
    error = str(exc).replace(failing.current_estimate.id, "<id>")
print(json.dumps(dict(fit=fit, iterations=bls.iteration_count, error=error)))
"""
    runs = [json.loads(run_py(code, env={"RAYON_NUM_THREADS": n}).stdout.strip().splitlines()[-1])
            for n in ("1", "8")]
    assert runs[0] == runs[1]
    assert runs[0]["error"].startswith("Error propagating satellite <id> to 1953-")
    assert "decayed" in runs[0]["error"]
