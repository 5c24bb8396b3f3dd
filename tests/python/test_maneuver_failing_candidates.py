"""A manoeuvre-epoch candidate whose cost cannot be computed is not the manoeuvre epoch: with
noisy angles-only observations of sample object 50012 after a -10 m/s in-track burn, the
post-burn fits at a few candidate epochs far from the burn diverge ("Error propagating
satellite ..."); the search passes over them and finds the burn.

Truth: the burn simulated by maneuver_truth.py (python3-sgp4 before and after, ERFA sites);
Gaussian noise of 4.6 arcsec from a seeded generator. The case runs in a fresh interpreter,
so that the estimator's Debug records (which name the candidates passed over) reach the
handler: loggers and their levels are cached at first use."""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CASE = f"""
import json, logging, math, random, sys
sys.path.insert(0, {HERE!r})
import maneuver_truth as mt
from orvantis._orvantis.bodies import Sensor
from orvantis._orvantis.elements import CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

passed_over = []
class Collect(logging.Handler):
    def emit(self, record):
        if record.name == "orvantis.estimation.batch_least_squares" and "not costed" in record.getMessage():
            passed_over.append(record.getMessage())
logging.basicConfig(level=logging.DEBUG, handlers=[Collect()])

NOISE = 4.6 / 3600.0  # deg
SITES = [mt.SITES[i] for i in (1, 3, 6)]  # Tokyo, Alaska, Massachusetts


def line_of_sight(r, site, t):
    o, up = mt.site_teme(site, t)
    d = [r[i] - o[i] for i in range(3)]
    rho = math.sqrt(sum(x * x for x in d))
    elevation = math.degrees(math.asin(sum(d[i] * up[i] for i in range(3)) / rho))
    return o, d, rho, elevation


# The burn 40 minutes before the object first rises above a site, half a day after its
# element epoch; observations every 2 minutes over two days.
before = mt.Burn(50012, mt.element_epoch(50012), (0.0, 0.0, 0.0))
first = mt.element_epoch(50012) + 0.5
while all(line_of_sight(before.position(first), s, first)[3] < mt.ELEVATION_MASK for s in SITES):
    first += 30.0 / 86400.0
t_burn = first - 40.0 / 1440.0
burn = mt.Burn(50012, t_burn, (0.0, -10.0, 0.0))

rng = random.Random(0)
sensor = Sensor(NOISE)
observations = []
for k in range(48 * 30 + 1):
    t = t_burn + k * 120.0 / 86400.0
    r = burn.position(t)
    for site in SITES:
        o, d, rho, elevation = line_of_sight(r, site, t)
        if elevation < mt.ELEVATION_MASK:
            continue
        dec = math.degrees(math.asin(d[2] / rho)) + rng.gauss(0.0, NOISE)
        ra = math.degrees(math.atan2(d[1], d[0])) + rng.gauss(0.0, NOISE) / math.cos(math.radians(dec))
        observations.append(Observation(sensor, Epoch.from_days_since_1950(t, TimeSystem.UTC),
                                        TopocentricElements(ra % 360.0, dec), CartesianVector(*o)))

bls = BatchLeastSquares(observations, burn.prior())
bls.estimate_maneuver = True
bls.solve()
dv = bls.delta_v
print(json.dumps(dict(count=len(observations), passed_over=passed_over,
                      epoch_error=(bls.maneuver_epoch.days_since_1950 - t_burn) * 1440.0,
                      dv=[dv.x * 1e3, dv.y * 1e3, dv.z * 1e3])))
"""


def test_candidates_whose_fit_fails_are_passed_over(run_py):
    out = json.loads(run_py(CASE).stdout.strip().splitlines()[-1])
    assert out["count"] > 50
    # The case does hold candidates that cannot be costed.
    assert out["passed_over"], out
    assert all("not costed: Error propagating satellite" in m for m in out["passed_over"]), out["passed_over"]
    assert abs(out["epoch_error"]) <= 0.5, out
    assert max(abs(a - b) for a, b in zip(out["dv"], (0.0, -10.0, 0.0))) <= 0.1, out
