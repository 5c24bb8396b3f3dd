"""Constellation.detect_cross_tags between two geostationary neighbours of the sample catalog.

18330 and 49248 share a slot: over 2024-03-02 02:24-08:24 UTC they stay 28-44 km apart. A site
on Tenerife sees both in twelve optical frames, each frame holding one observation of each
along the exact line of sight from the site (SGP4 through TLE.get_state_at_epoch), so every
frame is fully explained by the constellation. The uncorrelated track is a BatchLeastSquares
fit to 49248's twelve observations, started from 49248's elements shifted by some 7 km; it
flies within metres of 49248 (checked against python3-sgp4 below). Both candidates collect
12 of 12 cross-tag votes; the verdict must name the one the track flew with, 49248, though
18330 comes first in byte order.

Frames built from python3-sgp4 (association_frames.py) check that the verdict stands when each
frame also holds noisy observations of further geostationary members, and when 49248 has been
replaced under its key by a satellite with a new id (a refit)."""

import math

import pytest
from sgp4.api import Satrec, jday

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite, Sensor
from orvantis._orvantis.elements import TLE, TopocentricElements
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.events import CrossTagResult as R

from association_frames import Sky
from screening_fixtures import START_DS50, catalog_rows, epoch, satellite
from tle_cases import with_checksum

NEAR, FAR = 49248, 18330
WINDOW = (1.1, 1.35)  # days after 2024-03-01 00:00 UTC: 2024-03-02 02:24 to 08:24
FRAMES = [WINDOW[0] + (15 + 30 * k) / 1440.0 for k in range(12)]  # 02:39, 03:09, ..., 08:09
SITE = Observatory(28.3, -16.5, 2.4)  # Tenerife: both objects some 54 deg above the horizon
SENSOR = Sensor(0.001)
OTHERS = 300  # further sample objects, none within the proximity threshold of the track


def observe(sat, day):
    t = epoch(day)
    p, s = sat.get_state_at_epoch(t).position, SITE.get_state_at_epoch(t).position
    los = (p.x - s.x, p.y - s.y, p.z - s.z)
    n = math.sqrt(sum(x * x for x in los))
    ra, dec = math.degrees(math.atan2(los[1], los[0])), math.degrees(math.asin(los[2] / n))
    return Observation(SENSOR, t, TopocentricElements(ra, dec), s)


def shifted(row, node=-0.01, mean_anomaly=0.02):
    """The element set with its node and mean anomaly moved (deg): about 7 km off."""
    _, l1, l2 = row
    l2 = l2[:17] + f"{float(l2[17:25]) + node:8.4f}" + l2[25:43] + f"{float(l2[43:51]) + mean_anomaly:8.4f}" + l2[51:68]
    return l1, with_checksum(l2)


def teme(sat, day):
    p = sat.get_state_at_epoch(epoch(day)).position
    return p.x, p.y, p.z


def sgp4_teme(row, day):
    """python3-sgp4's TEME position (km) of a catalog row at `day` after 2024-03-01 00:00 UTC."""
    jd, fr = jday(2024, 3, 1, 0, 0, 0.0)
    err, r, _ = Satrec.twoline2rv(row[1], row[2]).sgp4(jd, fr + day)
    assert err == 0
    return r


@pytest.fixture(scope="module")
def scene():
    rows = catalog_rows()
    members = Constellation()
    others = [n for n in rows if n not in (NEAR, FAR)][:OTHERS]
    for number in [FAR, NEAR] + others:
        sat = satellite(rows[number])
        sat.id = str(number)
        members[sat.id] = sat
    near, far = members[str(NEAR)], members[str(FAR)]
    observations = []
    for day in FRAMES:
        observations += [observe(far, day), observe(near, day)]
    bls = BatchLeastSquares(observations[1::2], Satellite.from_tle(TLE.from_lines(*shifted(rows[NEAR]))))
    bls.solve()
    assert bls.converged
    uct = bls.current_estimate
    uct.id = "UCT-1"
    return rows, members, observations, uct


def test_the_track_flies_with_49248_and_18330_stays_tens_of_km_off(scene):
    rows, _, _, uct = scene
    for k in range(0, 361, 10):
        day = WINDOW[0] + k / 1440.0
        assert math.dist(teme(uct, day), sgp4_teme(rows[NEAR], day)) < 0.01
        assert 25.0 < math.dist(teme(uct, day), sgp4_teme(rows[FAR], day)) < 45.0


def test_both_neighbours_explain_every_frame_and_the_nearer_is_named(scene):
    _, members, observations, uct = scene
    r = members.detect_cross_tags(uct, observations, epoch(WINDOW[0]), epoch(WINDOW[1]), 60.0, None)
    assert int(r.result) == int(R.CrossTag)
    assert [c.candidate_id for c in r.all_candidates] == [str(NEAR), str(FAR)]
    for c in r.all_candidates:
        assert (int(c.result), c.confidence, c.cross_tag_votes, c.real_uct_votes, c.inconclusive_votes) == (
            int(R.CrossTag), 1.0, 12, 0, 0)
    assert (r.uct_id, r.approved_candidate_id, r.confidence, r.cross_tag_votes) == ("UCT-1", str(NEAR), 1.0, 12)
    assert r.reason == f"Cross-tag detected with 100.0% confidence (12 of 12 conclusive votes) - likely same as {NEAR}"
    assert [{a.satellite_id for a in e.approved_associations} for e in r.evidence] == [{str(NEAR)}] * 12


# ------------------------------------------------ frames that hold other members; a replaced member

def python_sgp4_frames(rows, norads, noise_arcsec=(0.0, 0.0)):
    """One frame per FRAMES instant of the objects `norads` from SITE, each observation along
    the line of sight to the object's python3-sgp4 position, turned by noise_arcsec."""
    observations = []
    for k, day in enumerate(FRAMES):
        sky = Sky({n: rows[n] for n in norads}, SITE, START_DS50 + day)
        assert sorted(sky.lines_of_sight) == sorted(norads)
        observations += sky.frame(norads, noise_arcsec, seed=k, sensor=SENSOR)
    return observations


def geo_members_in_view(rows, members, count):
    """The first `count` geostationary members (by NORAD number) that SITE sees in every frame."""
    numbers = sorted(int(k) for k in members.keys() if int(k) not in (NEAR, FAR))
    skies = [Sky({n: rows[n] for n in numbers}, SITE, START_DS50 + day) for day in FRAMES]
    return [n for n in numbers if all(n in s.geo for s in skies)][:count]


def test_noisy_frames_that_also_hold_other_members_keep_the_verdict(scene):
    rows, members, _, uct = scene
    others = geo_members_in_view(rows, members, 3)
    assert len(others) == 3
    observations = python_sgp4_frames(rows, [NEAR, FAR] + others, (2.0, 5.0))
    r = members.detect_cross_tags(uct, observations, epoch(WINDOW[0]), epoch(WINDOW[1]), 10.0, None)
    assert (int(r.result), r.approved_candidate_id, r.confidence, r.cross_tag_votes, r.total_collections_analyzed) == (
        int(R.CrossTag), str(NEAR), 1.0, 12, 12), r.reason
    assert all(e.orphan_count == 0 for e in r.evidence)


def test_a_member_replaced_under_its_key_after_a_refit_still_votes(scene):
    rows, members, _, uct = scene
    replaced = Constellation()
    for key in members.keys():
        replaced[key] = members[key]
    refit = Satellite.from_tle(TLE.from_lines(*rows[NEAR][1:]))  # a new satellite id under the old key
    replaced[str(NEAR)] = refit
    observations = python_sgp4_frames(rows, [NEAR])
    r = replaced.detect_cross_tags(uct, observations, epoch(WINDOW[0]), epoch(WINDOW[1]), 10.0, None)
    assert (int(r.result), r.approved_candidate_id, r.confidence, r.cross_tag_votes) == (
        int(R.CrossTag), refit.id, 1.0, 12), r.reason
    assert all(e.approved_satellite_matched for e in r.evidence)
    assert [{a.satellite_id for a in e.approved_associations} for e in r.evidence] == [{str(NEAR)}] * 12
