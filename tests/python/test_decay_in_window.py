"""An object that decays inside a report's window: sample object 50589 (a cubesat whose
element set is 18 days old by then) gets no state from python3-sgp4 near perigee from
2024-03-19T10:56:57 UTC on, and none at all from 16:11:32 (error 6). Its reports over
2024-03-18T19:00 to 2024-03-19T19:00 hold its approaches before the decay: its ephemeris
ends at the last state of the 10-minute grid before the first one SGP4 refuses (10:50;
11:00 is refused), and the truth is the brute force over [19:00, 10:50], where
python3-sgp4 gives every state. The other objects are every tenth of the rest of the
sample catalog (298), the threshold 500 km: 7 approaches, the closest 217.254 km. Its
access report over the same window holds its one pass from a ground site before the decay.
"""

import os

import numpy as np
import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Observatory
from orvantis._orvantis.time import TimeSpan

import ca_oracle
from screening_fixtures import MINUTE, assert_at, epoch, satellite

DECAYING = 50589
DAY0 = 17.0 + 19.0 / 24.0  # 2024-03-18 19:00, days after 2024-03-01 00:00
DAY1 = DAY0 + 1.0
LAST = DAY0 + 950.0 * MINUTE  # 2024-03-19 10:50, the last grid state with a state
THRESHOLD = 500.0  # km


class OneAgainstMany(ca_oracle.Oracle):
    """The brute force of ca_oracle.py for the pairs of the first row with the others."""

    def close_pairs(self, k, reach):
        d = np.linalg.norm(self.pos[:, k] - self.pos[0, k], axis=1)
        j = np.flatnonzero((d < reach) & self.usable)
        j = j[j > 0]
        return np.stack([np.zeros_like(j), j], axis=1)


def named(row):
    """The satellite of a catalog row, its id the catalog number."""
    s = satellite(row)
    s.id = str(row[0])
    return s


@pytest.fixture(scope="module")
def fixture():
    rows = ca_oracle.read_catalog()
    decaying = next(r for r in rows if r[0] == DECAYING)
    others = [r for r in rows if r[0] != DECAYING][::10]
    oracle = OneAgainstMany([decaying] + others, DAY0, LAST, workers=min(4, os.cpu_count() or 1))
    assert oracle.usable[0]  # python3-sgp4 gives every state up to LAST
    found, _ = oracle.approaches(THRESHOLD)
    truth = {str(others[j - 1][0]): approach for (_, j), approach in found.items()}
    return decaying, others, truth


def test_sgp4_stops_inside_the_window_and_the_ephemeris_before(fixture):
    decaying, _, truth = fixture
    sat = Satrec.twoline2rv(decaying[1], decaying[2])
    for day, refused in ((LAST, False), (LAST + 10.0 * MINUTE, True), (DAY1, True)):
        assert bool(sat.sgp4(ca_oracle.START_JD, day)[0]) == refused, day
    eph = satellite(decaying).get_ephemeris(epoch(DAY0), epoch(DAY1), TimeSpan.from_minutes(10.0))
    assert eph.number_of_states == 96  # 19:00 to 10:50
    assert eph.get_state_at_epoch(epoch(LAST)).epoch.days_since_1950 == pytest.approx(
        epoch(LAST).days_since_1950, abs=1e-10)
    assert len(truth) == 7
    assert min(a.distance for a in truth.values()) == pytest.approx(217.254, abs=1e-3)


def test_reports_hold_the_approaches_before_the_decay(fixture):
    decaying, others, truth = fixture
    start, end = epoch(DAY0), epoch(DAY1)

    def members(with_decaying):
        c = Constellation()
        for row in ([decaying] if with_decaying else []) + others:
            c[str(row[0])] = named(row)
        return c

    target = named(decaying)
    roads = {"vs_one": members(False).get_ca_report_vs_one(target, start, end, THRESHOLD).close_approaches,
             "vs_many": [ca for ca in members(True).get_ca_report_vs_many(start, end, THRESHOLD).close_approaches
                         if str(DECAYING) in (ca.primary_id, ca.secondary_id)],
             "single": []}
    for row in others:
        ca = target.get_close_approach(named(row), start, end, THRESHOLD)
        if ca is not None:
            roads["single"].append(ca)
    for road, found in roads.items():
        by_other = {(ca.secondary_id if ca.primary_id == str(DECAYING) else ca.primary_id): ca for ca in found}
        assert len(by_other) == len(found), road
        assert sorted(by_other) == sorted(truth), road
        for key, ca in by_other.items():
            assert_at(ca, truth[key], DAY0, (road, key))


def test_access_report_holds_the_pass_before_the_decay(fixture):
    """From a site in the Andes (0 N, 78.5 W, 2.8 km) the object rises above the horizon once
    before it decays, from 3,201 s to 3,338 s after 19:00; the access report, whose
    window runs on past the decay, ends its scan at the last state it gets and holds that
    pass. Truth: the brute force of ca_oracle.py over [19:00, 10:50]."""
    decaying, _, _ = fixture
    site = ("Andes", 0.0, -78.5, 2.8)
    passes = ca_oracle.Oracle([decaying], DAY0, LAST).passes([site], [0.0])[(0, 0, 0.0)]
    assert [(round(a), round(b)) for a, b in passes.above] == [(3201, 3338)]
    report = named(decaying).get_observatory_access_report([Observatory(*site[1:])], epoch(DAY0), epoch(DAY1), 0.0,
                                                          TimeSpan.from_minutes(1.0))
    tally = ca_oracle.Tally()
    found = ca_oracle.accesses_by(report.accesses, lambda a: 0, DAY0).get(0, [])
    ca_oracle.tally_passes(tally, passes, found, 60.0, f"{DECAYING} from the Andes above 0 deg")
    assert tally.failures == []
    assert tally.matched == tally.checked == 1


def test_constellation_step_leaves_out_the_member_it_cannot_step(fixture):
    decaying, others, _ = fixture
    c = Constellation()
    c[str(DECAYING)], c["other"] = satellite(decaying), satellite(others[0])
    before = c[str(DECAYING)].keplerian_state.epoch.days_since_1950
    stepped = c.step_to_epoch(epoch(DAY1))
    assert stepped.keys() == ["other"]
    assert sorted(c.keys()) == sorted([str(DECAYING), "other"])
    assert c[str(DECAYING)].keplerian_state.epoch.days_since_1950 == before
    assert c["other"].keplerian_state.epoch.days_since_1950 == pytest.approx(epoch(DAY1).days_since_1950, abs=1e-8)
