"""TLE propagation end to end from Python against python3-sgp4 (WGS-72, AFSPC mode).

Positions must agree within 1e-6 km and velocities within 1e-9 km/s over three days either
side of the epoch, for near-Earth, resonant and non-resonant deep-space sets, an alpha-5
catalogue number, and Brouwer mean motion sets (type 2, and type 4 with AGOM 0, whose
B-term is B* x 12.741621).
"""

import math

import pytest
from tle_cases import (
    ALPHA5,
    ALPHA5_NUMBER,
    CBERS,
    DECAYING,
    DEEP_DEBRIS,
    GEO,
    GPS,
    ISS,
    LOW_PERIGEE,
    MOLNIYA,
    Oracle,
    as_brouwer_set,
)

from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import KeplerianType, TimeSystem
from orvantis._orvantis.time import Epoch

SL14_DEB = (  # SL-14 DEB, last stage of decay: SGP4 reports it decayed about 423 min on
    "1 29141U 85108AA  06170.26783845  .99999999  00000-0  13519-0 0   718",
    "2 29141  82.4288 273.4882 0015848 277.2124  83.9133 15.93343074  6828",
)

# name: (lines, KeplerianType, catalogue number)
CASES = {
    "iss": (ISS, KeplerianType.MeanKozaiGP, 25544),
    "geo": (GEO, KeplerianType.MeanKozaiGP, 24208),
    "molniya": (MOLNIYA, KeplerianType.MeanKozaiGP, 8195),
    "deep_space_debris": (DEEP_DEBRIS, KeplerianType.MeanKozaiGP, 26975),
    "alpha5": (ALPHA5, KeplerianType.MeanKozaiGP, ALPHA5_NUMBER),
    "type2_near_earth": (as_brouwer_set(ISS, 2), KeplerianType.MeanBrouwerGP, 25544),
    "type2_deep_space": (as_brouwer_set(GPS, 2), KeplerianType.MeanBrouwerGP, 28129),
    "xp_type4_drag": (as_brouwer_set(LOW_PERIGEE, 4), KeplerianType.MeanBrouwerXP, 29238),
    "xp_type4_geo": (as_brouwer_set(GEO, 4), KeplerianType.MeanBrouwerXP, 24208),
}

MINUTES = range(-4320, 4321, 20)


def epoch_at(tle, minutes):
    return Epoch.from_days_since_1950(tle.epoch.days_since_1950 + minutes / 1440.0, TimeSystem.UTC)


def minutes_since(tle, epoch):
    """The time the engine propagates to, from the same two day counts."""
    return (epoch.days_since_1950 - tle.epoch.days_since_1950) * 1440.0


def xyz(v):
    return (v.x, v.y, v.z)


@pytest.mark.parametrize("name", CASES)
def test_states_match_python_sgp4(name):
    lines, kind, number = CASES[name]
    tle = TLE.from_lines(*lines)
    assert (tle.type, tle.norad_id) == (kind, number)
    oracle = Oracle(lines)
    worst_r = worst_v = 0.0
    for m in MINUTES:
        epoch = epoch_at(tle, m)
        state = tle.get_state_at_epoch(epoch)
        expected = oracle.state(minutes_since(tle, epoch))
        assert expected is not None, (name, m)
        worst_r = max(worst_r, math.dist(xyz(state.position), expected[0]))
        worst_v = max(worst_v, math.dist(xyz(state.velocity), expected[1]))
    assert worst_r <= 1e-6, (name, worst_r)
    assert worst_v <= 1e-9, (name, worst_v)


@pytest.mark.parametrize("lines", [ISS, CBERS, LOW_PERIGEE, GEO, MOLNIYA, DEEP_DEBRIS],
                         ids=["iss", "cbers", "low_perigee", "geo", "molniya", "debris"])
def test_mean_elements_match_python_sgp4(lines):
    """get_keplerian_state_at_epoch gives SGP4's mean elements at the time (the oracle's
    am, em, im, mm, Om, om after a propagation)."""
    tle = TLE.from_lines(*lines)
    oracle = Oracle(lines)
    for m in (0.0, 700.0, 3000.0):
        epoch = epoch_at(tle, m)
        k = tle.get_keplerian_state_at_epoch(epoch)
        assert oracle.state(minutes_since(tle, epoch)) is not None
        s = oracle.sat
        assert k.epoch.days_since_1950 == epoch.days_since_1950
        assert k.type == tle.type
        assert k.semi_major_axis == pytest.approx(s.am * s.radiusearthkm, rel=1e-12)
        assert k.eccentricity == pytest.approx(s.em, rel=1e-9, abs=1e-14)
        assert k.inclination == pytest.approx(math.degrees(s.im), abs=1e-9)
        for ours, theirs in ((k.mean_anomaly, s.mm), (k.raan, s.Om), (k.argument_of_perigee, s.om)):
            diff = (ours - math.degrees(theirs) + 180.0) % 360.0 - 180.0
            assert abs(diff) <= 1e-7, (m, ours, math.degrees(theirs))


@pytest.mark.parametrize("lines", [DECAYING, SL14_DEB], ids=["sl6_rb", "sl14_deb"])
def test_decay_is_met_where_python_sgp4_meets_it(lines):
    tle = TLE.from_lines(*lines)
    oracle = Oracle(lines)
    ours = theirs = None
    for m in range(0, 1441):
        epoch = epoch_at(tle, m)
        if theirs is None and oracle.state(minutes_since(tle, epoch)) is None:
            theirs = m
        if ours is None:
            try:
                tle.get_state_at_epoch(epoch)
            except ValueError as e:
                ours = m
                text = str(e)
        if ours is not None and theirs is not None:
            break
    assert ours == theirs, (ours, theirs)
    assert text == text.strip() and f"satellite {lines[0][2:7]}" in text


def test_epoch_in_another_time_system_is_read_as_utc():
    tle = TLE.from_lines(*ISS)
    days = tle.epoch.days_since_1950 + 0.25
    tai = tle.get_state_at_epoch(Epoch.from_days_since_1950(days, TimeSystem.TAI))
    utc = tle.get_state_at_epoch(Epoch.from_days_since_1950(days, TimeSystem.UTC))
    assert xyz(tai.position) == xyz(utc.position) and xyz(tai.velocity) == xyz(utc.velocity)
    assert tai.epoch.time_system == TimeSystem.TAI and tai.epoch.days_since_1950 == days
