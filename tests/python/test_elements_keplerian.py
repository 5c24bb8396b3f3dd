"""Keplerian and equinoctial elements and states.

Oracles: closed-form two-body relations with the WGS-72 constants (mu = 398600.8 km^3/s^2,
the constants of SGP4 and of python-sgp4's WGS72 model), an independent perifocal-frame
conversion written here from the textbook formulas (Vallado, Fundamentals of Astrodynamics
and Applications, COE2RV), and python-sgp4's Kozai-to-Brouwer mean-motion recovery.
"""

import math

import numpy as np
import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.elements import (
    CartesianState,
    CartesianVector,
    EquinoctialElements,
    KeplerianElements,
    KeplerianState,
)
from orvantis._orvantis.enums import KeplerianType as KT
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch

MU = 398600.8  # km^3/s^2, WGS-72
REV_PER_DAY = 86400.0 / (2.0 * math.pi)  # rad/s -> rev/day

NAMES = ["semi_major_axis", "eccentricity", "inclination", "raan", "argument_of_perigee", "mean_anomaly"]

# (a km, e, i, node, argp, M) in degrees
CASES = {
    "leo": (6878.137, 0.0012, 51.6, 120.0, 80.0, 10.0),
    "molniya": (26600.0, 0.74, 63.4, 250.0, 270.0, 355.0),
    "retrograde": (7100.0, 0.05, 150.0, 300.0, 45.0, 200.0),
    "polar": (7200.0, 0.002, 90.0, 10.0, 170.0, 359.0),
    "near_circular": (7000.0, 1e-7, 98.0, 40.0, 60.0, 120.0),
    "near_equatorial": (42164.0, 0.0003, 1e-6, 75.0, 15.0, 30.0),
    "retrograde_near_circular": (8000.0, 1e-6, 179.0, 5.0, 300.0, 100.0),
}


def epoch(days=20000.25, system=TS.UTC):
    return Epoch.from_days_since_1950(days, system)


def kep_tuple(k):
    return tuple(getattr(k, n) for n in NAMES)


def wrap180(x):
    return (x + 180.0) % 360.0 - 180.0


def reference_cartesian(a, e, i, node, argp, m):
    """Position (km) and velocity (km/s) from classical elements: Kepler's equation by
    Newton iteration, then the perifocal frame rotated by R3(-node) R1(-i) R3(-argp)."""
    d = math.radians
    M = d(m)
    E = M if e < 0.8 else math.pi
    for _ in range(100):
        E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
    nu = 2.0 * math.atan2(math.sqrt(1 + e) * math.sin(E / 2), math.sqrt(1 - e) * math.cos(E / 2))
    p = a * (1 - e * e)
    r_pqw = np.array([math.cos(nu), math.sin(nu), 0.0]) * p / (1 + e * math.cos(nu))
    v_pqw = np.array([-math.sin(nu), e + math.cos(nu), 0.0]) * math.sqrt(MU / p)

    def r1(t):
        return np.array([[1, 0, 0], [0, math.cos(t), -math.sin(t)], [0, math.sin(t), math.cos(t)]])

    def r3(t):
        return np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])

    rot = r3(d(node)) @ r1(d(i)) @ r3(d(argp))
    return rot @ r_pqw, rot @ v_pqw


def vec(v):
    return np.array([v.x, v.y, v.z])


@pytest.mark.parametrize("name", CASES)
def test_to_cartesian_matches_the_perifocal_reference(name):
    elements = CASES[name]
    s = KeplerianState(epoch(), KeplerianElements(*elements), RF.J2000, KT.Osculating).to_cartesian()
    want_r, want_v = reference_cartesian(*elements)
    assert s.frame == RF.J2000 and s.epoch.days_since_1950 == 20000.25
    assert np.abs(vec(s.position) - want_r).max() < 1e-9 * elements[0]
    assert np.abs(vec(s.velocity) - want_v).max() < 1e-9 * np.linalg.norm(want_v)


@pytest.mark.parametrize("name", CASES)
def test_cartesian_to_keplerian_inverts_the_reference(name):
    a, e, i, node, argp, m = CASES[name]
    r, v = reference_cartesian(a, e, i, node, argp, m)
    k = CartesianState(epoch(), CartesianVector(*r), CartesianVector(*v), RF.TEME).to_keplerian()
    assert k.type == KT.Osculating and k.frame == RF.TEME
    assert k.semi_major_axis == pytest.approx(a, rel=1e-9)
    assert k.eccentricity == pytest.approx(e, rel=1e-9, abs=1e-12)
    assert k.inclination == pytest.approx(i, rel=1e-9, abs=1e-9)
    # Angles that stay defined: the argument of latitude for near-circular orbits, the
    # longitude of perigee for near-equatorial ones (the sum rule for retrograde ones).
    lon = (lambda nd, w: nd + w) if i < 90 else (lambda nd, w: w - nd)
    ang = 1e-9 * 360
    if e > 1e-5 and 1e-4 < i < 179.99:
        assert wrap180(k.raan - node) == pytest.approx(0, abs=ang)
        assert wrap180(k.argument_of_perigee - argp) == pytest.approx(0, abs=ang)
        assert wrap180(k.mean_anomaly - m) == pytest.approx(0, abs=ang)
    elif e <= 1e-5:
        assert wrap180(k.raan - node) == pytest.approx(0, abs=ang)
        u_ours = k.argument_of_perigee + k.mean_anomaly
        assert wrap180(u_ours - (argp + m)) == pytest.approx(0, abs=ang)
    else:
        assert wrap180(lon(k.raan, k.argument_of_perigee) - lon(node, argp)) == pytest.approx(0, abs=1e-6)
        assert wrap180(k.mean_anomaly - m) == pytest.approx(0, abs=ang)
    for x in (k.raan, k.argument_of_perigee, k.mean_anomaly):
        assert 0.0 <= x < 360.0


@pytest.mark.parametrize("name", CASES)
def test_cartesian_round_trip_through_elements(name):
    r, v = reference_cartesian(*CASES[name])
    s = CartesianState(epoch(), CartesianVector(*r), CartesianVector(*v), RF.TEME)
    back = s.to_keplerian().to_cartesian()
    assert np.abs(vec(back.position) - r).max() < 1e-9 * np.linalg.norm(r)
    assert np.abs(vec(back.velocity) - v).max() < 1e-9 * np.linalg.norm(v)


@pytest.mark.parametrize("name", CASES)
def test_equinoctial_round_trip(name):
    k = KeplerianElements(*CASES[name])
    q = k.to_equinoctial()
    assert q.mean_motion == pytest.approx(math.sqrt(MU / k.semi_major_axis**3) * REV_PER_DAY, rel=1e-12)
    back = q.to_keplerian()
    assert back.semi_major_axis == pytest.approx(k.semi_major_axis, rel=1e-9)
    assert back.eccentricity == pytest.approx(k.eccentricity, rel=1e-9, abs=1e-13)
    assert back.inclination == pytest.approx(k.inclination, rel=1e-9, abs=1e-9)
    # the position on the orbit is what the elements must reproduce, whatever their split
    # between node, perigee and mean anomaly in degenerate cases
    r0, v0 = reference_cartesian(*kep_tuple(k))
    r1, v1 = reference_cartesian(*kep_tuple(back))
    assert np.abs(r1 - r0).max() < 1e-9 * k.semi_major_axis
    assert np.abs(v1 - v0).max() < 1e-9 * np.linalg.norm(v0)
    if k.eccentricity > 1e-5 and 1e-4 < k.inclination < 179.99:
        for name_ in ("raan", "argument_of_perigee", "mean_anomaly"):
            assert wrap180(getattr(back, name_) - getattr(k, name_)) == pytest.approx(0, abs=1e-9 * 360)


def test_equinoctial_mean_motion_is_the_sixth_argument_unchanged():
    assert EquinoctialElements(0.1, 0.2, 0.3, 0.4, 50.0, 15.123456789012345).mean_motion == 15.123456789012345


@pytest.mark.parametrize("a", [6500.0, 7000.0, 26560.0, 42164.1696])
def test_mean_motion_by_element_type(a):
    k = KeplerianElements(a, 0.01, 63.0, 0, 0, 0)
    brouwer = math.sqrt(MU / a**3) * REV_PER_DAY
    assert k.get_mean_motion(KT.MeanBrouwerGP) == pytest.approx(brouwer, rel=1e-13)
    assert k.get_mean_motion(KT.MeanBrouwerXP) == k.get_mean_motion(KT.MeanBrouwerGP)
    assert k.get_mean_motion(KT.Osculating) == k.get_mean_motion(KT.MeanBrouwerGP)


@pytest.mark.parametrize(
    "a, e, i",
    [(6800.0, 0.001, 51.6), (7200.0, 0.1, 98.7), (26600.0, 0.7, 63.4), (42164.0, 0.0002, 0.05), (7000.0, 0.02, 150.0)],
)
def test_kozai_mean_motion_is_recovered_by_sgp4(a, e, i):
    """For a MeanKozaiGP set the mean motion is the Kozai one whose SGP4 un-Kozai'd value
    is the Brouwer motion of the semi-major axis; python-sgp4 performs that recovery."""
    k = KeplerianElements(a, e, i, 10.0, 20.0, 30.0)
    kozai = k.get_mean_motion(KT.MeanKozaiGP)
    sat = Satrec()
    sat.sgp4init(WGS72, "i", 5, 20000.0, 0.0, 0.0, 0.0, e, 0.1, math.radians(i), 0.2,
                 kozai / REV_PER_DAY * 60.0, 0.3)
    brouwer = sat.no_unkozai / 60.0 * REV_PER_DAY
    assert brouwer == pytest.approx(k.get_mean_motion(KT.MeanBrouwerGP), rel=1e-10)
    state = KeplerianState(epoch(), k, RF.TEME, KT.MeanKozaiGP)
    assert state.mean_motion == kozai


def test_setting_the_type_switches_the_kozai_correction_only():
    s = KeplerianState(epoch(), KeplerianElements(*CASES["leo"]), RF.TEME, KT.MeanBrouwerGP)
    brouwer = s.mean_motion
    s.type = KT.MeanKozaiGP
    assert s.mean_motion != brouwer
    assert s.mean_motion == KeplerianElements(*CASES["leo"]).get_mean_motion(KT.MeanKozaiGP)
    assert kep_tuple(s) == CASES["leo"]
    s.type = KT.MeanBrouwerXP
    assert s.mean_motion == brouwer


@pytest.mark.parametrize("a, e", [(7000.0, 0.0), (7000.0, 0.25), (-7000.0, 1.5), (1.0, math.nan)])
def test_apoapsis_and_periapsis_are_radii(a, e):
    k = KeplerianElements(a, e, 10, 0, 0, 0)
    s = KeplerianState(epoch(), k, RF.TEME, KT.Osculating)
    for obj in (k, s):
        if math.isnan(e):
            assert math.isnan(obj.apoapsis) and math.isnan(obj.periapsis)
        else:
            assert obj.apoapsis == a * (1 + e) and obj.periapsis == a * (1 - e)


def test_state_attributes_read_the_held_elements():
    s = KeplerianState(epoch(321.0, TS.TAI), KeplerianElements(*CASES["molniya"]), RF.EFG, KT.MeanBrouwerXP)
    assert kep_tuple(s) == CASES["molniya"]
    assert (s.frame, s.type) == (RF.EFG, KT.MeanBrouwerXP)
    assert (s.epoch.days_since_1950, s.epoch.time_system) == (321.0, TS.TAI)


def test_to_cartesian_ignores_the_element_type():
    k = KeplerianElements(*CASES["leo"])
    a = KeplerianState(epoch(), k, RF.TEME, KT.MeanKozaiGP).to_cartesian()
    b = KeplerianState(epoch(), k, RF.TEME, KT.Osculating).to_cartesian()
    assert tuple(vec(a.position)) == tuple(vec(b.position))
    assert tuple(vec(a.velocity)) == tuple(vec(b.velocity))


def test_to_own_frame_is_an_osculating_round_trip():
    s = KeplerianState(epoch(), KeplerianElements(*CASES["leo"]), RF.TEME, KT.MeanKozaiGP)
    t = s.to_frame(RF.TEME)
    assert t.type == KT.Osculating and t.frame == RF.TEME
    assert t.epoch.days_since_1950 == s.epoch.days_since_1950
    for name, want in zip(NAMES, CASES["leo"]):
        got = getattr(t, name)
        if name in NAMES[3:]:
            assert abs(wrap180(got - want)) < 1e-8, name
        else:
            assert got == pytest.approx(want, rel=1e-10), name


@pytest.mark.parametrize("target", [RF.EFG, RF.ECR, RF.J2000])
def test_to_other_frame_goes_through_the_cartesian_rotation(target):
    s = KeplerianState(epoch(20500.3), KeplerianElements(*CASES["retrograde"]), RF.TEME, KT.Osculating)
    t = s.to_frame(target)
    want = s.to_cartesian().to_frame(target).to_keplerian()
    assert t.frame == target and t.type == KT.Osculating
    assert kep_tuple(t) == kep_tuple(want)


@pytest.mark.parametrize(
    "n_kozai, e, i, node, argp, m",
    [
        (15.5, 0.0007, 51.6, 247.4, 130.5, 325.0),
        (14.2, 0.012, 98.2, 30.0, 250.0, 100.0),
        (11.0, 0.1, 30.0, 120.0, 60.0, 200.0),
        (13.0, 0.05, 140.0, 300.0, 10.0, 45.0),
    ],
)
def test_to_mean_recovers_the_sgp4_mean_elements(n_kozai, e, i, node, argp, m):
    """Mean elements given to python-sgp4 (WGS-72, no drag) yield the osculating state at
    epoch; its osculating elements taken to_mean must give those mean elements back, with
    the Brouwer semi-major axis that SGP4 derives from the Kozai mean motion."""
    sat = Satrec()
    sat.sgp4init(WGS72, "a", 5, 20000.0, 0.0, 0.0, 0.0, e, math.radians(argp), math.radians(i),
                 math.radians(m), n_kozai / REV_PER_DAY * 60.0, math.radians(node))
    err, r, v = sat.sgp4(sat.jdsatepoch, sat.jdsatepochF)
    assert err == 0
    osc = CartesianState(epoch(), CartesianVector(*r), CartesianVector(*v), RF.TEME).to_keplerian()
    mean = KeplerianElements(*kep_tuple(osc)).to_mean()
    assert mean.semi_major_axis == pytest.approx(sat.a * 6378.135, rel=1e-10)
    assert mean.eccentricity == pytest.approx(e, rel=1e-8, abs=1e-11)
    assert mean.inclination == pytest.approx(i, abs=1e-8)
    split = 1e-6 if e < 0.001 else 1e-8  # perigee and anomaly separate poorly at small e
    for got, want in ((mean.raan, node), (mean.argument_of_perigee, argp), (mean.mean_anomaly, m)):
        assert abs(wrap180(got - want)) < split
    assert abs(wrap180(mean.argument_of_perigee + mean.mean_anomaly - argp - m)) < 1e-8
