"""BatchLeastSquares with estimate_maneuver: the epoch and size of an impulsive burn from
noise-free radar observations of an independently built post-burn orbit, for several orbit
classes, burn sizes and directions, and lead times across the search interval; and the text
of a fit whose correction cannot be computed.

Oracles: python3-sgp4 for the orbits before and after the burn (the post-burn element set
reproduces the pre-burn state plus the velocity change at the burn epoch), ERFA for the sites
(maneuver_truth.py). Tolerances: the epoch within 3 minutes, the velocity change (radial,
in-track, cross-track) within 10 % of its size + 0.1 m/s."""

import math

import pytest

import maneuver_truth as mt
from orvantis._orvantis.bodies import Sensor
from orvantis._orvantis.elements import CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

LEO, MEO, GEO, MOLNIYA = 56604, 33517, 45444, 10729
IN, CROSS = (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)


def solve(norad, direction, size, lead, lead_minutes=None):
    """(epoch error min, fitted delta-v m/s, truth delta-v m/s) of a burn half a day after
    the element epoch, observed from `lead` periods (or `lead_minutes`) after it."""
    period = mt.period_minutes(mt.sample_lines(norad))
    t_burn = mt.element_epoch(norad) + 0.5
    dv = tuple(size * c for c in direction)
    burn = mt.Burn(norad, t_burn, dv)
    lead_minutes = lead * period if lead_minutes is None else lead_minutes
    near_earth = period < 225.0
    observations = burn.observations(t_burn + lead_minutes / 1440.0, 12.0 if near_earth else 36.0,
                                     120.0 if near_earth else 600.0)
    bls = BatchLeastSquares(observations, burn.prior())
    bls.estimate_maneuver = True
    bls.solve()
    assert bls.maneuver_epoch is not None and bls.delta_v is not None
    got = bls.delta_v
    return ((bls.maneuver_epoch.days_since_1950 - t_burn) * 1440.0,
            (got.x * 1e3, got.y * 1e3, got.z * 1e3), dv)


CASES = [
    # (object, direction, m/s, lead in periods): the side minima of in-track burns lie about
    # 73 deg of true anomaly either side of the burn, those of cross-track burns 180 deg away;
    # the leads put them inside the search interval on one side, the other or both.
    (LEO, IN, 1.0, 0.05), (LEO, IN, 20.0, 0.25), (LEO, IN, 5.0, 0.70),
    (LEO, CROSS, 1.0, 0.05), (LEO, CROSS, 5.0, 0.45), (LEO, CROSS, 20.0, 0.70),
    (MEO, IN, 5.0, 0.25), (MEO, CROSS, 20.0, 0.45),
    (GEO, IN, 1.0, 0.45), (GEO, CROSS, 5.0, 0.05),
    # The Molniya burn comes 40 min after perigee: its side minimum is 33 min away.
    (MOLNIYA, IN, 1.0, 0.05), (MOLNIYA, IN, 5.0, 0.45), (MOLNIYA, IN, 20.0, 0.25),
    # Noise-free, yet a side minimum 228 min later fits these ranges a little better than the
    # burn (a set fitted at the arc's end cannot follow SDP4's terms of one set at the burn)
    # with twice its velocity change: the fits are alike by the sensors' noise, and the
    # smaller change decides.
    (MOLNIYA, IN, 1.0, 0.45),
    (MOLNIYA, CROSS, 20.0, 0.25),
]


@pytest.mark.parametrize("norad, direction, size, lead", CASES,
                         ids=[f"{n}-{'in' if d == IN else 'cross'}-{s:g}ms-lead{l}" for n, d, s, l in CASES])
def test_burn_is_found_at_its_epoch_with_its_size(norad, direction, size, lead):
    epoch_error, got, truth = solve(norad, direction, size, lead)
    assert abs(epoch_error) <= 3.0
    assert math.dist(got, truth) <= 0.1 * size + 0.1, got


def test_in_track_burn_is_not_taken_for_its_side_minimum():
    # The audit's case: +5 m/s in-track for 56604 (period 109.5 min), observed from 54 min
    # after the burn; a side minimum 22 min later gave (9.53, -2.01, 0.00) m/s.
    epoch_error, got, truth = solve(LEO, IN, 5.0, None, lead_minutes=54.0)
    assert abs(epoch_error) <= 3.0
    assert math.dist(got, truth) <= 0.6


def test_fit_of_one_instant_reports_the_estimators_text():
    # Two optical observations of 10729 at one instant, slightly inconsistent: the correction
    # leaves no orbit. One copy or ten, the text is the estimator's own.
    t = mt.element_epoch(MOLNIYA) + 165 * 0.013
    burn = mt.Burn(MOLNIYA, t - 1.0, (0.0, 0.0, 0.0))
    r = burn.position(t)
    observations = []
    for site in mt.SITES:
        o, up = mt.site_teme(site, t)
        d = [r[i] - o[i] for i in range(3)]
        rho = math.sqrt(sum(x * x for x in d))
        if sum(d[i] * up[i] for i in range(3)) / rho < 0.17:
            continue
        te = TopocentricElements(math.degrees(math.atan2(d[1], d[0])) % 360.0 + 0.05 * len(observations),
                                 math.degrees(math.asin(d[2] / rho)) - 0.03)
        observations.append(Observation(Sensor(0.002), Epoch.from_days_since_1950(t, TimeSystem.UTC), te,
                                        CartesianVector(*o)))
    observations = observations[:2]
    assert len(observations) == 2
    for copies in (1, 10):
        bls = BatchLeastSquares(observations * copies, burn.prior())
        with pytest.raises(RuntimeError, match=r"^Unable to compute delta_x$"):
            bls.solve()
