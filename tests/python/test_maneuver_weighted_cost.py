"""BatchLeastSquares with estimate_maneuver on arcs whose sensors carry their own noise: radar
angles with range, a radar with poor angles, optical angles, and an arc without a burn. A
candidate epoch must be judged by every measurement, each weighted by its sensor's noise: an
angle-only distance in kilometres misplaces burns that the ranges pin down.

Oracles: python3-sgp4 for the orbits before and after the burn, ERFA for the sites, Gaussian
noise of each sensor's sigma from a seeded generator (maneuver_truth.py). A burn is right when
its epoch is within 3 minutes and its velocity change (radial, in-track, cross-track) within
10 % of its size + 0.1 m/s; an arc without a burn when no change of 0.3 m/s or more is
reported."""

import math
import random

import pytest

import maneuver_truth as mt

LEO, MEO = 54896, 23686
SITES = [mt.SITES[i] for i in (0, 1, 5, 7)]  # Colorado, Tokyo, Tenerife, Chile

CASES = [
    # (sensor kind, object, burn axis 0/1/2 = radial/in-track/cross-track, m/s). The
    # comments give what a cost of angle-only kilometres made of each arc.
    ("angles + range", mt.RADAR, LEO, 2, 3.0),  # the mirror, 48 min early, sign flipped
    ("angles + range", mt.RADAR, MEO, 2, 1.0),  # the mirror, 421 min early
    # A side minimum 172 min late, (1.91, -0.42, 0) m/s, fits a hair better than the burn
    # (chi-square 1.4 lower): the data cannot tell them apart, the smaller change decides.
    ("angles + range", mt.RADAR, MEO, 1, 1.0),
    ("poor-angle radar", mt.POOR_RADAR, LEO, 1, 10.0),  # 20 min late, (19.2, -4.5, 0) m/s
    ("poor-angle radar", mt.POOR_RADAR, LEO, 0, 1.0),  # 8 min early
    ("poor-angle radar", mt.POOR_RADAR, MEO, 2, 10.0),  # the mirror, 422 min early
    ("optical angles", mt.OPTICAL, LEO, 1, 3.0),  # right either way
    ("angles + range", mt.RADAR, LEO, 0, 0.0),  # no burn: none reported either way
]


def solve(kind_name, kind, norad, axis, size):
    """(epoch error min or None, fitted delta-v m/s or None, truth delta-v m/s) of a burn
    half a day after the element epoch, observed from a quarter period after it: for 12 h
    every minute (LEO) or for 36 h every 10 minutes, from four sites of one sensor kind."""
    period = mt.period_minutes(mt.sample_lines(norad))
    t_burn = mt.element_epoch(norad) + 0.5
    dv = tuple(size if k == axis else 0.0 for k in range(3))
    burn = mt.Burn(norad, t_burn, dv)
    rng = random.Random(f"{kind_name} {norad} {axis} {size}")
    near = period < 225.0
    observations = burn.noisy_observations(t_burn + 0.25 * period / 1440.0, 12.0 if near else 36.0,
                                           60.0 if near else 600.0, [(site, kind) for site in SITES], rng)
    return (*mt.solve_maneuver(observations, burn.prior(), t_burn), dv)


@pytest.mark.parametrize("kind_name, kind, norad, axis, size", CASES,
                         ids=[f"{k}-{n}-{'RIC'[a]}-{s:g}ms" for k, _, n, a, s in CASES])
def test_burn_epoch_fits_every_measurement_by_its_noise(kind_name, kind, norad, axis, size):
    epoch_error, got, truth = solve(kind_name, kind, norad, axis, size)
    if size == 0.0:
        assert got is None or math.dist(got, truth) < 0.3, got
        return
    assert epoch_error is not None, "no manoeuvre reported"
    assert abs(epoch_error) <= 3.0, (epoch_error, got)
    assert math.dist(got, truth) <= 0.1 * size + 0.1, got
