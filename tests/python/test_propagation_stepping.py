"""Moving an element set to a new epoch, as Python reaches it through Satellite.step_to_epoch:
the propagator's TLE is replaced by the library's re-epoched lines read back."""

import math

import pytest
from tle_cases import DECAYING, ISS, MOLNIYA, Oracle

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import KeplerianType, TimeSystem
from orvantis._orvantis.time import Epoch


def xyz(v):
    return (v.x, v.y, v.z)


@pytest.mark.parametrize("lines, days", [(ISS, 1.3), (ISS, -0.7), (MOLNIYA, 2.25)], ids=["iss", "iss_back", "molniya"])
def test_stepped_set_keeps_the_orbit_and_propagates_as_its_lines(lines, days):
    original = TLE.from_lines("NAME", *lines)
    sat = Satellite.from_tle(original)
    # Only the day count is used: an epoch in TAI is read as UTC.
    target = Epoch.from_days_since_1950(original.epoch.days_since_1950 + days, TimeSystem.TAI)
    sat.step_to_epoch(target)
    state = sat.keplerian_state
    assert state.epoch.time_system == TimeSystem.UTC
    assert state.epoch.days_since_1950 == pytest.approx(target.days_since_1950, abs=0.5e-8)
    assert state.type == KeplerianType.MeanKozaiGP
    # Same orbit at the new epoch, to the precision of the lines (1e-4 deg is 1.7e-6 of the
    # radius) and, for deep-space sets, of the resonance terms restarted at the new epoch.
    utc_target = Epoch.from_days_since_1950(target.days_since_1950, TimeSystem.UTC)
    before = original.get_state_at_epoch(utc_target)
    after = sat.get_state_at_epoch(utc_target)
    radius = math.hypot(*xyz(before.position))
    assert math.dist(xyz(before.position), xyz(after.position)) < 1e-5 * radius
    # The satellite now propagates the re-epoched set: python3-sgp4 reading its lines agrees.
    stepped_lines = sat.to_tle().lines
    oracle = Oracle(stepped_lines)
    stepped = TLE.from_lines(*stepped_lines)
    for minutes in (0.0, 100.0, 1440.0):
        e = Epoch.from_days_since_1950(stepped.epoch.days_since_1950 + minutes / 1440.0, TimeSystem.UTC)
        r, v = oracle.state((e.days_since_1950 - stepped.epoch.days_since_1950) * 1440.0)
        ours = sat.get_state_at_epoch(e)
        assert math.dist(xyz(ours.position), r) <= 1e-6
        assert math.dist(xyz(ours.velocity), v) <= 1e-9
    # The TLE the satellite was made from is untouched.
    assert original.epoch.days_since_1950 != state.epoch.days_since_1950
    assert xyz(original.get_state_at_epoch(utc_target).position) == xyz(before.position)


def test_failed_step_keeps_the_held_set():
    tle = TLE.from_lines(*DECAYING)
    sat = Satellite.from_tle(tle)
    probe = Epoch.from_days_since_1950(tle.epoch.days_since_1950 + 0.1, TimeSystem.UTC)
    before = xyz(sat.get_state_at_epoch(probe).position)
    with pytest.raises(ValueError) as info:
        sat.step_to_epoch(Epoch.from_days_since_1950(tle.epoch.days_since_1950 + 2.0, TimeSystem.UTC))
    assert "22312" in str(info.value)
    assert sat.keplerian_state.epoch.days_since_1950 == tle.epoch.days_since_1950
    assert xyz(sat.get_state_at_epoch(probe).position) == before
