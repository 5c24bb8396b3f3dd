"""The cross-tag classes of `events`: CrossTagResult, CrossTagEvidence, CandidateAnalysis
and CrossTagReport - construction from every field, copies in and out, read-only
attributes, and the identity semantics of CrossTagResult."""

import math

import pytest

from orvantis._orvantis import events as V
from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.time import Epoch

R = V.CrossTagResult
ISS_1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927"
ISS_2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"
ISS_EPOCH = 21448.51782528


def epoch(days=ISS_EPOCH):
    return Epoch.from_days_since_1950(days, TimeSystem.UTC)


def observation(ra=10.0, dec=20.0, days=ISS_EPOCH):
    return Observation(Sensor(0.01), epoch(days), TopocentricElements(ra, dec), CartesianVector(6378.135, 0.0, 0.0))


def association():
    """A real ObservationAssociation: an observation along the line of sight to the ISS."""
    sat = Satellite.from_tle(TLE.from_lines(ISS_1, ISS_2))
    t = epoch(ISS_EPOCH + 0.01)
    site = CartesianVector(6378.135, 0.0, 0.0)
    p = sat.get_state_at_epoch(t).position
    los = CartesianVector(p.x - site.x, p.y - site.y, p.z - site.z)
    obs = Observation(Sensor(0.01), t, TopocentricElements(0.0, 0.0), site)
    n = math.sqrt(los.x ** 2 + los.y ** 2 + los.z ** 2)
    obs.right_ascension = math.degrees(math.atan2(los.y, los.x))
    obs.declination = math.degrees(math.asin(los.z / n))
    found = ObservationCollection([obs]).get_association(sat)
    assert found is not None
    return found


def evidence(conclusion="CROSS_TAG", associations=(), orphans=()):
    return V.CrossTagEvidence(epoch(), "sensor-1", len(orphans), bool(associations), True, conclusion,
                              list(associations), list(orphans))


def analysis(candidate="sat-a", result=R.CrossTag, evidences=()):
    return V.CandidateAnalysis(candidate, result, 1.0, 0, len(evidences), 0, len(evidences), list(evidences))


def report(approved="sat-a", candidates=(), evidences=()):
    return V.CrossTagReport("uct-1", R.CrossTag, approved, 1.0, list(evidences), "reason", 3, 0, 2, 1,
                            list(candidates))


@pytest.mark.parametrize(
    "name, value",
    [("NoProximityFound", 0), ("NoObservationsDuringProximity", 1), ("InsufficientEvidence", 2), ("RealUCT", 3),
     ("CrossTag", 4)],
)
def test_result_values_and_repr(name, value):
    v = getattr(R, name)
    assert int(v) == value
    assert repr(v) == "CrossTagResult." + name


def test_result_compares_by_identity_only():
    assert R.CrossTag == R.CrossTag
    assert R.CrossTag != R.RealUCT
    read_back = report().result
    assert read_back is not R.CrossTag
    assert read_back != R.CrossTag  # a new object: compare through int()
    assert int(read_back) == int(R.CrossTag)
    hash(R.RealUCT)  # the default object hash
    with pytest.raises(TypeError, match=r"cannot create 'orvantis._orvantis.events.CrossTagResult' instances"):
        R()


def test_evidence_fields_and_copies():
    assoc = association()
    orphan = observation(ra=123.0)
    orphan.observed_satellite_id = "99999"
    e = V.CrossTagEvidence(epoch(ISS_EPOCH + 0.5), "sensor-7", 1, True, False, "REAL_UCT", [assoc], [orphan])
    assert e.epoch.days_since_1950 == ISS_EPOCH + 0.5
    assert (e.sensor_id, e.orphan_count, e.approved_satellite_matched, e.uct_was_visible, e.conclusion) == (
        "sensor-7", 1, True, False, "REAL_UCT")
    [a] = e.approved_associations
    assert a is not assoc
    assert (a.observation_id, a.satellite_id, a.residual.range, a.confidence) == (
        assoc.observation_id, assoc.satellite_id, assoc.residual.range, assoc.confidence)
    [o] = e.orphan_observations
    assert o is not orphan
    assert (o.id, o.right_ascension, o.declination, o.observed_satellite_id, o.sensor.id) == (
        orphan.id, orphan.right_ascension, orphan.declination, "99999", orphan.sensor.id)
    # The record holds copies: changing the given objects or the returned ones changes nothing.
    orphan.right_ascension = 1.0
    o.right_ascension = 2.0
    e.orphan_observations.append(observation())
    assert e.orphan_observations[0].right_ascension == 123.0
    assert len(e.orphan_observations) == 1
    # Any conclusion text is accepted.
    assert evidence("MAYBE").conclusion == "MAYBE"


def test_candidate_analysis_fields():
    ev = [evidence("CROSS_TAG"), evidence("INCONCLUSIVE")]
    c = V.CandidateAnalysis("sat-b", R.RealUCT, 0.25, 1, 3, 2, 6, ev)
    assert (c.candidate_id, int(c.result), c.confidence, c.real_uct_votes, c.cross_tag_votes,
            c.inconclusive_votes, c.total_collections_analyzed) == ("sat-b", 3, 0.25, 1, 3, 2, 6)
    assert [x.conclusion for x in c.evidence] == ["CROSS_TAG", "INCONCLUSIVE"]
    assert c.evidence[0] is not ev[0]


@pytest.mark.parametrize("approved", [None, "sat-a"])
def test_report_approved_candidate_is_optional(approved):
    assert report(approved).approved_candidate_id == approved


def test_report_fields_and_candidate_copies():
    cand = analysis("sat-a", evidences=[evidence()])
    r = V.CrossTagReport(uct_id="uct-9", result=R.InsufficientEvidence, approved_candidate_id="sat-a",
                         confidence=1 / 3, evidence=[evidence("REAL_UCT")], reason="why",
                         total_collections_analyzed=3, real_uct_votes=1, cross_tag_votes=2, inconclusive_votes=0,
                         all_candidates=[cand])
    assert (r.uct_id, int(r.result), r.confidence, r.reason, r.total_collections_analyzed, r.real_uct_votes,
            r.cross_tag_votes, r.inconclusive_votes) == ("uct-9", 2, 1 / 3, "why", 3, 1, 2, 0)
    assert [e.conclusion for e in r.evidence] == ["REAL_UCT"]
    [back] = r.all_candidates
    assert back is not cand
    assert (back.candidate_id, int(back.result), back.confidence, back.cross_tag_votes,
            back.total_collections_analyzed, len(back.evidence)) == ("sat-a", 4, 1.0, 1, 1, 1)
    assert r.all_candidates[0] is not back  # every read is a new object


@pytest.mark.parametrize(
    "make, attribute",
    [(evidence, "conclusion"), (analysis, "confidence"), (report, "reason"), (report, "all_candidates")],
)
def test_attributes_are_read_only(make, attribute):
    obj = make()
    with pytest.raises(AttributeError):
        setattr(obj, attribute, getattr(obj, attribute))
    with pytest.raises(AttributeError):
        delattr(obj, attribute)


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda: V.CrossTagEvidence(epoch(), 5, 0, False, False, "X", [], []), "sensor_id"),
        (lambda: V.CrossTagEvidence(ISS_EPOCH, "s", 0, False, False, "X", [], []), "epoch"),
        (lambda: V.CrossTagEvidence(epoch(), "s", 1.5, False, False, "X", [], []), "orphan_count"),
        (lambda: V.CrossTagEvidence(epoch(), "s", 0, 1, False, "X", [], []), "approved_satellite_matched"),
        (lambda: V.CrossTagEvidence(epoch(), "s", 0, False, False, "X", [observation()], []),
         "approved_associations"),
        (lambda: V.CrossTagEvidence(epoch(), "s", 0, False, False, "X", [], "abc"), "orphan_observations"),
        (lambda: V.CandidateAnalysis("c", 4, 1.0, 0, 0, 0, 0, []), "result"),
        (lambda: V.CandidateAnalysis("c", R.CrossTag, 1.0, 0, 0, 0, 0, [analysis()]), "evidence"),
        (lambda: V.CrossTagReport("u", R.CrossTag, 7, 1.0, [], "r", 0, 0, 0, 0, []), "approved_candidate_id"),
        (lambda: V.CrossTagReport("u", R.CrossTag, None, 1.0, [], "r", 0, 0, 0, 0, [evidence()]),
         "all_candidates"),
    ],
)
def test_wrong_argument_types_name_the_argument(call, argument):
    with pytest.raises(TypeError, match=f"argument '{argument}'"):
        call()


def test_every_argument_is_required():
    with pytest.raises(TypeError):
        V.CrossTagReport("u", R.CrossTag, None, 1.0, [], "r", 0, 0, 0, 0)
    with pytest.raises(TypeError):
        V.CandidateAnalysis("c", R.CrossTag, 1.0, 0, 0, 0, 0)
