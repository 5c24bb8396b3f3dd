"""The date-time texts of records and errors name real instants: an epoch a fraction of a
millisecond before a whole minute is written as the next minute (the carry rippling through
hour, day, month and year), as Epoch.to_iso writes it, in the observation collection's
Debug record, the estimator's propagation error, the TLE's failed-propagation record and the
catalog fit's record. The expected texts come from Python's datetime arithmetic. Each run is
a fresh interpreter: loggers and their levels are cached at first use."""

import datetime as dt
import json
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))

# Instants 0.4 ms before a whole minute (the carry reaching the minute, the day at the end
# of a leap February and of November, the year), and one 0.6 ms before, which stays in its
# minute. The decaying element set of 2006 no longer propagates back to any of them.
INSTANTS = [
    dt.datetime(2005, 6, 15, 1, 30, 59, 999600),
    dt.datetime(2004, 2, 29, 23, 59, 59, 999600),
    dt.datetime(2005, 11, 30, 23, 59, 59, 999600),
    dt.datetime(2004, 12, 31, 23, 59, 59, 999600),
    dt.datetime(2005, 6, 15, 1, 30, 59, 999400),
]

# Day 1.0 of the libraries' day count is 1950-01-01 00:00.
DAY_ZERO = dt.datetime(1949, 12, 31)


def ds50(when):
    return (when - DAY_ZERO) / dt.timedelta(days=1)


def iso_ms(when):
    """The instant rounded to the millisecond, as YYYY-MM-DDTHH:MM:SS.sss."""
    rounded = when.replace(microsecond=0) + dt.timedelta(milliseconds=round(when.microsecond / 1000))
    return rounded.strftime("%Y-%m-%dT%H:%M:%S.") + f"{rounded.microsecond // 1000:03d}"


CODE = f"""
import json, logging, sys
sys.path.insert(0, {HERE!r})
from tle_cases import DECAYING, ISS
import orvantis
from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.catalogs import TLECatalog
from orvantis._orvantis.elements import (TLE, CartesianVector, KeplerianElements, KeplerianState,
                                         TopocentricElements)
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation, ObservationCollection
from orvantis._orvantis.time import Epoch

records = []
class Collect(logging.Handler):
    def emit(self, record):
        records.append((record.name, record.getMessage()))
logging.basicConfig(level=logging.DEBUG, handlers=[Collect()])

def last(name):
    return [m for n, m in records if n == name][-1]

out = []
for days in json.loads(sys.argv[1]):
    epoch = Epoch.from_days_since_1950(days, TimeSystem.UTC)
    row = dict(to_iso=epoch.to_iso())
    obs = Observation(Sensor(0.002), epoch, TopocentricElements(10.0, 20.0), CartesianVector(6378.0, 0.0, 0.0))
    ObservationCollection([obs])
    row["collection"] = last("orvantis.estimation.observation_collection")
    decaying = TLE.from_lines(*DECAYING)
    try:
        decaying.get_state_at_epoch(epoch)
    except ValueError:
        pass
    row["tle"] = last("orvantis.elements.tle")
    # The fit's epoch is that of the latest observation, where the element set propagates.
    later = Observation(Sensor(0.002), decaying.epoch, TopocentricElements(10.0, 20.0),
                        CartesianVector(6378.0, 0.0, 0.0))
    satellite = Satellite.from_tle(decaying)
    try:
        BatchLeastSquares([obs, later], satellite).solve()
    except RuntimeError as e:
        row["estimator"] = str(e).replace(satellite.id, "<id>")
    iss = Satellite.from_tle(TLE.from_lines(*ISS)).keplerian_state
    elements = KeplerianElements(iss.semi_major_axis, iss.eccentricity, iss.inclination, iss.raan,
                                 iss.argument_of_perigee, iss.mean_anomaly)
    catalog = TLECatalog()
    catalog.add(TLE.from_elements(KeplerianState(epoch, elements, iss.frame, iss.type)))
    catalog.fit_best_tle()
    row["catalog"] = last("orvantis.catalogs.tle_catalog")
    out.append(row)
print(json.dumps(out))
"""


@pytest.fixture(scope="module")
def texts():
    days = json.dumps([ds50(t) for t in INSTANTS])
    proc = subprocess.run([sys.executable, "-c", CODE, days], capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr
    return dict(zip(INSTANTS, json.loads(proc.stdout.strip().splitlines()[-1])))


@pytest.mark.parametrize("when", INSTANTS, ids=[t.isoformat() for t in INSTANTS])
def test_texts_name_the_instant_rounded_to_the_millisecond(texts, when):
    row, want = texts[when], iso_ms(when)
    assert row["to_iso"] == want
    assert row["collection"] == f"Created ObservationCollection with 1 observations at {want} in a 0 deg field-of-view"
    assert row["tle"].endswith(f" propagating UNKNOWN TLE to {want}")
    assert row["estimator"].startswith(f"Error propagating satellite <id> to {want}: ")
    # The fit samples the element set back from its epoch in steps of 10 minutes: the
    # newest sample is the epoch itself, and every sample sits as near a whole minute.
    head, _, tail = row["catalog"].partition(" between ")
    oldest, _, rest = tail.partition(" and ")
    newest = rest.split(" using ")[0]
    assert head.startswith("Generated ") and newest == want
    assert dt.datetime.fromisoformat(oldest) < dt.datetime.fromisoformat(newest)
    assert oldest[-6:] == want[-6:]
