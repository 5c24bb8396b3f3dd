"""Every entry point that takes a list of observations refuses anything else with a
TypeError naming the argument, saying that a list of Observation was expected and what came
instead (not the text of whatever the value did when read as a sequence), and changes
nothing."""

import re

import pytest

from orvantis._orvantis.bodies import Constellation, Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.estimation import BatchLeastSquares, Observation, ObservationCollection
from orvantis._orvantis.events import CrossTagEvidence
from tle_cases import ISS


def satellite():
    return Satellite.from_tle(TLE.from_lines(*ISS))


def observation():
    return Observation(Sensor(0.002), TLE.from_lines(*ISS).epoch, TopocentricElements(10.0, 20.0),
                       CartesianVector(6378.0, 0.0, 0.0))


def set_observations(value):
    bls = BatchLeastSquares([observation()], satellite())
    bls.observations = value


# (entry point, the name of its list argument, a call with the value in that argument)
ENTRY_POINTS = [
    ("BatchLeastSquares", "obs", lambda v: BatchLeastSquares(v, satellite())),
    ("BatchLeastSquares.observations", "obs", set_observations),
    ("ObservationCollection", "obs", lambda v: ObservationCollection(v)),
    ("ObservationCollection.get_list", "obs", lambda v: ObservationCollection.get_list(v)),
    ("Satellite.get_residuals", "obs", lambda v: satellite().get_residuals(v)),
    ("Satellite.get_rms", "obs", lambda v: satellite().get_rms(v)),
    ("Constellation.detect_cross_tags", "observations",
     lambda v: Constellation().detect_cross_tags(satellite(), v, TLE.from_lines(*ISS).epoch,
                                                 TLE.from_lines(*ISS).epoch, None, None)),
    ("CrossTagEvidence", "orphan_observations",
     lambda v: CrossTagEvidence(TLE.from_lines(*ISS).epoch, "s", 0, False, False, "c", [], v)),
]

def constellation():
    c = Constellation()
    c["iss"] = satellite()
    return c


# (case, wrong value, what the text says came)
WRONG = [
    # A mapping with string keys: neither read as a sequence nor, when empty, as an empty list.
    ("constellation", constellation, "'Constellation'"),
    ("empty constellation", Constellation, "'Constellation'"),
    ("int", lambda: 7, "'int'"),
    ("str", lambda: "observations", "'str'"),
    ("list holding an int", lambda: [observation(), 3], "'list' holding 'int' at index 1"),
    ("tuple holding a satellite", lambda: (observation(), satellite()), "'tuple' holding 'Satellite' at index 1"),
]


@pytest.mark.parametrize("make, got", [(m, g) for _, m, g in WRONG], ids=[c for c, _, _ in WRONG])
@pytest.mark.parametrize("call, name", [(c, n) for _, n, c in ENTRY_POINTS], ids=[e for e, _, _ in ENTRY_POINTS])
def test_anything_but_a_list_of_observations_is_refused_by_name(call, name, make, got):
    want = f"argument '{name}': expected a list of Observation, got {got}"
    with pytest.raises(TypeError, match=f"^{re.escape(want)}$"):
        call(make())


def test_a_refused_list_leaves_the_estimator_as_it_was():
    bls = BatchLeastSquares([observation()], satellite())
    kept = bls.observations[0].id
    with pytest.raises(TypeError):
        bls.observations = [bls.observations[0], 3]
    assert [o.id for o in bls.observations] == [kept]
    # A tuple is a list of observations too.
    bls.observations = (observation(), observation())
    assert len(bls.observations) == 2
