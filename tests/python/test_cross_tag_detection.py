"""Constellation.detect_cross_tags on scenes an analyst would recognise, and
Constellation.get_association_reports.

The scene: the ISS (catalogue 25544) and ISS-like element sets a few km ahead of it on the
same orbit, watched from a site at 51 N, 0 E over the first half day after the element
epoch. Observations are built along the exact line of sight from the site to a satellite
(SGP4 through TLE.get_state_at_epoch), so the satellite they were taken of explains them
(residual ~0 km). The expected verdicts follow from the scene by construction."""

import math

import pytest

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.events import CrossTagResult as R
from orvantis._orvantis.time import Epoch

ISS_EPOCH = 21448.51782528  # 2008-09-20 12:25:40 UTC
START, END = ISS_EPOCH, ISS_EPOCH + 0.5
SITE = Observatory(51.0, 0.0, 0.1)
SENSOR = Sensor(0.01)
GEO = ("1 90001U 04022A   08264.50000000 -.00000120  00000-0  00000+0 0  9991",
       "2 90001   0.0268  62.4710 0002569 281.9466 310.3940  1.00272480 15665")


def utc(days):
    return Epoch.from_days_since_1950(days, TimeSystem.UTC)


def checksum(line):
    line = line[:68].ljust(68)
    return line + str(sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line) % 10)


def iss(number, km_ahead, sat_id):
    """The ISS element set under `number`, about `km_ahead` km further along its track."""
    m = 325.0288 + math.degrees(km_ahead / 6725.0)
    line_1 = checksum(f"1 {number:05d}U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  292")
    line_2 = checksum(f"2 {number:05d}  51.6416 247.4627 0006703 130.5360 {m:8.4f} 15.7212539156353")
    sat = Satellite.from_tle(TLE.from_lines(line_1, line_2))
    sat.id = sat_id
    return sat


def geo(sat_id):
    sat = Satellite.from_tle(TLE.from_lines(*(checksum(line) for line in GEO)))
    sat.id = sat_id
    return sat


def constellation(*members):
    c = Constellation()
    for sat in members:
        c[sat.id] = sat
    return c


def line_of_sight(sat, t):
    p = sat.get_state_at_epoch(t).position
    s = SITE.get_state_at_epoch(t).position
    return CartesianVector(p.x - s.x, p.y - s.y, p.z - s.z), s


def sightings(sat, start=START, end=END, min_el=20.0):
    """Whole minutes at which the site sees `sat` at least min_el above its horizon."""
    out = []
    for i in range(int(round((end - start) * 1440)) + 1):
        t = utc(start + i / 1440.0)
        los, s = line_of_sight(sat, t)
        n, r = math.sqrt(los.x ** 2 + los.y ** 2 + los.z ** 2), math.sqrt(s.x ** 2 + s.y ** 2 + s.z ** 2)
        if (los.x * s.x + los.y * s.y + los.z * s.z) / (n * r) >= math.sin(math.radians(min_el)):
            out.append(t)
    return out


def observe(sat, t, filed_under=None):
    los, s = line_of_sight(sat, t)
    n = math.sqrt(los.x ** 2 + los.y ** 2 + los.z ** 2)
    ra, dec = math.degrees(math.atan2(los.y, los.x)), math.degrees(math.asin(los.z / n))
    o = Observation(SENSOR, t, TopocentricElements(ra, dec), s)
    o.observed_satellite_id = filed_under
    return o


ISS = iss(25544, 0.0, "25544")
FRAMES = sightings(ISS)


def test_the_site_sees_the_iss_often_enough():
    assert len(FRAMES) >= 8


def test_observations_of_a_filed_under_a_nearby_b_are_a_cross_tag_of_a():
    # 90011 flies 30 km ahead of the ISS; every ISS observation was filed under 90011, and
    # the uncorrelated track fitted to them lies 1.2 km from the ISS.
    sats = constellation(ISS, iss(90011, 30.0, "90011"))
    uct = iss(90012, 1.2, "UCT-1")
    obs = [observe(ISS, t, filed_under="90011") for t in FRAMES]
    n = len(obs)
    r = sats.detect_cross_tags(uct, obs, utc(START), utc(END), None, None)
    assert int(r.result) == int(R.CrossTag)
    assert (r.uct_id, r.approved_candidate_id, r.confidence) == ("UCT-1", "25544", 1.0)
    assert (r.cross_tag_votes, r.real_uct_votes, r.inconclusive_votes, r.total_collections_analyzed) == (n, 0, 0, n)
    assert r.reason == f"Cross-tag detected with 100.0% confidence ({n} of {n} conclusive votes) - likely same as 25544"
    # 90011 never came within 10 km of the track: it is no candidate.
    assert [c.candidate_id for c in r.all_candidates] == ["25544"]
    by_id = {o.id: o for o in obs}
    assert len(r.evidence) == n
    for e in r.evidence:
        assert (e.conclusion, e.orphan_count, e.approved_satellite_matched, e.uct_was_visible) == (
            "CROSS_TAG", 0, True, True)
        assert e.sensor_id == SENSOR.id
        [a] = e.approved_associations
        assert a.satellite_id == "25544"
        # The member's state comes from its cached 10-minute ephemeris (interpolated), so
        # the residual is not 0 but well inside the 5 km of a High association.
        assert a.residual.range < 5.0
        assert by_id[a.observation_id].epoch.days_since_1950 == e.epoch.days_since_1950
        assert e.orphan_observations == []


def test_an_object_no_member_explains_is_a_real_uct():
    # The sensor sees the ISS and, 1.2 km from it, an object no member explains.
    sats = constellation(ISS, geo("90001"))
    uct = iss(90012, 1.2, "UCT-2")
    obs, frame_of = [], {}
    for t in FRAMES:
        obs += [observe(ISS, t), observe(uct, t)]
        frame_of[obs[-1].id] = frame_of[obs[-2].id] = t.days_since_1950
    n = len(FRAMES)
    r = sats.detect_cross_tags(uct, obs, utc(START), utc(END), None, None)
    assert int(r.result) == int(R.RealUCT)
    assert (r.approved_candidate_id, r.confidence, r.real_uct_votes, r.cross_tag_votes) == ("25544", 1.0, n, 0)
    assert r.reason == f"Real UCT with 100.0% confidence ({n} of {n} conclusive votes) vs 25544"
    for e in r.evidence:
        assert (e.conclusion, e.orphan_count, e.uct_was_visible) == ("REAL_UCT", 1, True)
        # One of the frame's two observations stays unexplained (which one depends on the
        # ISS's interpolated state: the two lie 1.2 km apart).
        [orphan] = e.orphan_observations
        assert frame_of[orphan.id] == e.epoch.days_since_1950
        [a] = e.approved_associations
        assert a.satellite_id == "25544"
        assert frame_of[a.observation_id] == e.epoch.days_since_1950
        assert a.observation_id != orphan.id


@pytest.mark.parametrize("threshold, result", [(None, R.InsufficientEvidence), (0.2, R.RealUCT)])
def test_an_object_seen_in_too_few_frames_is_insufficient_evidence(threshold, result):
    # The extra object shows up in every fourth frame only; the other frames are fully
    # explained by the ISS.
    sats = constellation(ISS)
    uct = iss(90012, 1.2, "UCT-3")
    obs = []
    for i, t in enumerate(FRAMES):
        obs.append(observe(ISS, t))
        if i % 4 == 0:
            obs.append(observe(uct, t))
    n = len(FRAMES)
    k = (n + 3) // 4
    r = sats.detect_cross_tags(uct, obs, utc(START), utc(END), 10.0, threshold)
    assert int(r.result) == int(result)
    assert (r.approved_candidate_id, r.real_uct_votes, r.cross_tag_votes) == ("25544", k, n - k)
    assert r.confidence == pytest.approx(k / n, rel=0, abs=1e-15)
    assert int(r.all_candidates[0].result) == int(R.RealUCT)
    if threshold is None:
        assert r.reason == (f"Confidence {100 * k / n:.1f}% below threshold 75.0% ({k} of {n} conclusive votes) "
                            "vs 25544")


@pytest.mark.parametrize(
    "uct_km, observations, result, reason",
    [
        (2500.0, "during", R.NoProximityFound, "No proximity events found"),
        (1.2, "day before", R.NoObservationsDuringProximity,
         "No observations during proximity windows or insufficient evidence"),
        (1.2, "none", R.NoObservationsDuringProximity,
         "No observations during proximity windows or insufficient evidence"),
    ],
)
def test_nothing_to_decide(uct_km, observations, result, reason):
    sats = constellation(ISS, iss(90011, 6.0, "90011"))
    uct = iss(90012, uct_km, "UCT-4")
    frames = {"during": FRAMES, "day before": sightings(ISS, START - 1.0, END - 1.0), "none": []}[observations]
    obs = [observe(ISS, t) for t in frames]
    r = sats.detect_cross_tags(uct, obs, utc(START), utc(END), None, None)
    assert int(r.result) == int(result)
    assert r.reason == reason
    assert (r.approved_candidate_id, r.confidence, r.evidence, r.all_candidates) == (None, 0.0, [], [])
    assert (r.total_collections_analyzed, r.real_uct_votes, r.cross_tag_votes, r.inconclusive_votes) == (0, 0, 0, 0)


@pytest.mark.parametrize(
    "uct_km, proximity, result",
    [(8.0, None, R.CrossTag), (8.0, 10.0, R.CrossTag), (8.0, 5.0, R.NoProximityFound),
     (12.0, None, R.NoProximityFound), (12.0, 15.0, R.CrossTag)],
)
def test_default_proximity_threshold_is_10_km(uct_km, proximity, result):
    sats = constellation(ISS)
    uct = iss(90012, uct_km, "UCT-5")
    obs = [observe(ISS, t) for t in FRAMES]
    r = sats.detect_cross_tags(uct, obs, utc(START), utc(END), proximity, None)
    assert int(r.result) == int(result), r.reason


def test_keyword_arguments_and_argument_errors():
    sats = constellation(ISS)
    uct = iss(90012, 1.2, "UCT-6")
    obs = [observe(ISS, FRAMES[0])]
    r = sats.detect_cross_tags(uct=uct, observations=obs, start=utc(START), end=utc(END),
                               proximity_threshold=None, confidence_threshold=None)
    assert int(r.result) == int(R.CrossTag)
    with pytest.raises(TypeError):
        sats.detect_cross_tags(uct, obs, utc(START), utc(END))
    for args, name in [
        ((ISS_EPOCH, obs, utc(START), utc(END), None, None), "uct"),
        ((uct, "obs", utc(START), utc(END), None, None), "observations"),
        ((uct, [uct], utc(START), utc(END), None, None), "observations"),
        ((uct, obs, START, utc(END), None, None), "start"),
        ((uct, obs, utc(START), utc(END), "10", None), "proximity_threshold"),
    ]:
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            sats.detect_cross_tags(*args)


def test_association_reports_one_per_collection_in_order():
    sats = constellation(ISS)
    far = geo("90001")
    collections = [ObservationCollection([observe(ISS if i % 2 == 0 else far, t)]) for i, t in enumerate(FRAMES[:6])]
    reports = sats.get_association_reports(collections)
    assert len(reports) == len(collections)
    for i, (c, rep) in enumerate(zip(collections, reports)):
        if i % 2 == 0:
            assert [a.satellite_id for a in rep.associations] == ["25544"]
            assert [a.observation_id for a in rep.associations] == [c.observations[0].id]
            assert rep.orphan_observations == []
        else:
            assert rep.associations == []
            assert [o.id for o in rep.orphan_observations] == [c.observations[0].id]
    assert sats.get_association_reports([]) == []
    with pytest.raises(TypeError, match="argument 'collections'"):
        sats.get_association_reports("abc")
