"""BatchLeastSquares with estimate_maneuver refuses observations that cannot fix the orbit
after the burn: fewer than two distinct epochs, or fewer measurements than the fit has
parameters (angles count two, a range, a range rate and each angular rate one). Anchors pin
the position at every candidate epoch, so such a fit passes through the observations exactly
at any epoch, and a burn would be reported that the data do not show.

Oracles: python3-sgp4 for the orbit after a cross-track burn, ERFA for the sites
(maneuver_truth.py)."""

import math

import pytest

import maneuver_truth as mt
from orvantis._orvantis.bodies import Sensor
from orvantis._orvantis.elements import CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

LEO = 56604


@pytest.fixture(scope="module")
def burn():
    return mt.Burn(LEO, mt.element_epoch(LEO) + 0.5, (0.0, 0.0, 2.0))


def seen(burn, t, site, sensor, with_range):
    """The observation of the truth at day count t from a site (lat, lon, alt)."""
    o, _ = mt.site_teme(site, t)
    los = mt.LineOfSight(*burn.state(t), o)
    te = TopocentricElements(los.ra, los.dec)
    if with_range:
        te.range = los.range
    return Observation(sensor, Epoch.from_days_since_1950(t, TimeSystem.UTC), te, CartesianVector(*o))


def ring(burn, t, count, distance_deg):
    """`count` sites around the point under the satellite, `distance_deg` of latitude and
    longitude away in evenly spread directions."""
    lat, lon, _ = mt.sub_satellite_site(burn.position(t), t)
    return [(lat + distance_deg * math.sin(2 * math.pi * k / count),
             lon + distance_deg * math.cos(2 * math.pi * k / count), 0.0) for k in range(count)]


def observations(burn, case):
    t = burn.t_burn + 20.0 / 1440.0
    angles, radar = Sensor(0.002), Sensor(0.002)
    radar.range_noise = 0.01
    under = ring(burn, t, 1, 0.0)[0]
    if case == "one radar observation":
        return [seen(burn, t, under, radar, True)]
    if case == "one optical observation":
        return [seen(burn, t, under, angles, False)]
    if case == "twelve at one instant":
        return [seen(burn, t, site, angles, False) for site in ring(burn, t, 12, 5.0)]
    if case == "two radar observations":
        return [seen(burn, t + k / 1440.0, ring(burn, t, 1, 0.0)[0], radar, True) for k in range(2)]
    raise KeyError(case)


REFUSED = [
    ("one radar observation", 1, 3),
    ("one optical observation", 1, 2),
    ("twelve at one instant", 1, 24),
]


@pytest.mark.parametrize("case, epochs, measurements", REFUSED, ids=[c[0] for c in REFUSED])
def test_observations_that_cannot_fix_an_orbit_are_refused_with_their_counts(burn, case, epochs, measurements):
    bls = BatchLeastSquares(observations(burn, case), burn.prior())
    bls.estimate_maneuver = True
    before = bls.current_estimate.get_state_at_epoch(Epoch.from_days_since_1950(burn.t_burn, TimeSystem.UTC))
    with pytest.raises(RuntimeError) as raised:
        bls.solve()
    assert str(raised.value) == (
        "Observations after maneuver epoch cannot fix an orbit: they hold "
        f"{epochs} distinct epoch{'s' if epochs != 1 else ''} and {measurements} measurements; "
        "at least 2 epochs and 6 measurements are needed")
    assert bls.maneuver_epoch is None and bls.delta_v is None
    after = bls.current_estimate.get_state_at_epoch(Epoch.from_days_since_1950(burn.t_burn, TimeSystem.UTC))
    assert (after.position.x, after.position.y, after.position.z) == (before.position.x, before.position.y,
                                                                      before.position.z)
    assert bls.iteration_count == 0


def test_two_epochs_with_six_measurements_are_enough_to_solve(burn):
    bls = BatchLeastSquares(observations(burn, "two radar observations"), burn.prior())
    bls.estimate_maneuver = True
    bls.solve()
    assert bls.iteration_count > 0
