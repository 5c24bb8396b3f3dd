"""BatchLeastSquares with estimate_maneuver and allow_radial_delta_v off, on noise-free radar
arcs: a burn without radial part is found at its epoch as with the switch on, and a radial
burn comes back without radial part (within the 2 cm/s that a fit of a deep-space orbit may
keep), wherever the observations then put it.

Oracles: python3-sgp4 for the orbits before and after the burn, ERFA for the sites
(maneuver_truth.py). A burn is right when its epoch is within 3 minutes and its velocity
change (radial, in-track, cross-track) within 10 % of its size + 0.1 m/s."""

import math

import pytest

import maneuver_truth as mt

LEO, MEO, GEO, MOLNIYA = 56604, 33517, 45444, 10729
RADIAL_KEPT = 0.025  # m/s


def solve(norad, axis, size, lead):
    """(epoch error min or None, fitted delta-v m/s or None, truth) of a burn half a day after
    the element epoch, observed from `lead` periods after it, with radial change ruled out."""
    period = mt.period_minutes(mt.sample_lines(norad))
    t_burn = mt.element_epoch(norad) + 0.5
    dv = tuple(size if k == axis else 0.0 for k in range(3))
    burn = mt.Burn(norad, t_burn, dv)
    near = period < 225.0
    observations = burn.observations(t_burn + lead * period / 1440.0, 12.0 if near else 36.0,
                                     120.0 if near else 600.0)
    return (*mt.solve_maneuver(observations, burn.prior(), t_burn, allow_radial_delta_v=False), dv)


NON_RADIAL = [
    # (object, axis 1/2 = in-track/cross-track, m/s, lead in periods). The comments give what a
    # cost charged 1e12 x the radial change (km/s) made of each: it minimised the few mm/s of
    # radial change that the fit keeps, wherever the fit was poor.
    (LEO, 2, 1.0, 0.05),  # 59 min early, (0, 0, -0.92) m/s
    (MEO, 2, 5.0, 0.05),  # 305 min early, (0, -0.02, -4.45) m/s
    (GEO, 2, 1.0, 0.25),  # 495 min early, (0, 0, -0.55) m/s
    (MOLNIYA, 1, 1.0, 0.05),  # 3.2 min late
    # 71 min early, (0, 0.02, -6.37) m/s. The fit at the burn keeps 8 mm/s of radial change
    # (a set fitted at the arc's end cannot follow SDP4's terms of one set at the burn); held
    # at exactly zero, that costs more than the mirror half a revolution away.
    (MOLNIYA, 2, 5.0, 0.25),
]


@pytest.mark.parametrize("norad, axis, size, lead", NON_RADIAL,
                         ids=[f"{n}-{'RIC'[a]}-{s:g}ms-lead{l}" for n, a, s, l in NON_RADIAL])
def test_burn_without_radial_part_is_found_at_its_epoch(norad, axis, size, lead):
    epoch_error, got, truth = solve(norad, axis, size, lead)
    assert epoch_error is not None, "no manoeuvre reported"
    assert abs(epoch_error) <= 3.0, (epoch_error, got)
    assert math.dist(got, truth) <= 0.1 * size + 0.1, got


RADIAL = [
    # (object, m/s, lead): what the old penalty reported.
    (LEO, 5.0, 0.45),  # 49 min late, (0.20, -1.17, 0.06) m/s
    (MEO, 5.0, 0.25),  # at the burn, (5.005, 0, 0) m/s
    (GEO, 1.0, 0.45),  # at the burn, (1.001, 0, 0) m/s
    # 35 min early with 0.035 m/s of radial change. Element sets re-epoched to the burn differ
    # from the orbits there by their deep-space terms: measured between them, the change
    # that is held at zero between the orbits reads 0.22 m/s.
    (MOLNIYA, 5.0, 0.70),
]


@pytest.mark.parametrize("norad, size, lead", RADIAL, ids=[f"{n}-R-{s:g}ms-lead{l}" for n, s, l in RADIAL])
def test_radial_burn_comes_back_without_radial_part(norad, size, lead):
    _, got, _ = solve(norad, 0, size, lead)
    assert got is None or abs(got[0]) <= RADIAL_KEPT, got


def test_radial_burn_of_a_near_earth_orbit_comes_back_as_its_in_track_look_alike():
    # A radial change turns the eccentricity vector as an in-track change about a quarter of a
    # revolution away does (56604: 109.5 min): with radial change ruled out the observations
    # put the burn there, not at its own epoch with whatever else fits least badly.
    epoch_error, got, _ = solve(LEO, 0, 5.0, 0.45)
    assert 15.0 <= abs(epoch_error) <= 35.0, (epoch_error, got)
    assert abs(got[0]) <= RADIAL_KEPT and abs(abs(got[1]) - 5.0) <= 0.6 and abs(got[2]) <= 0.6, got
