"""Osculating element sets rebuilt from SGP4 states, the way a user does it.

Oracle: python3-sgp4 (WGS-72, AFSPC mode) gives the state of a mean element set at its
epoch; its osculating elements, given back as a `KeplerianState` of type `Osculating`, make
a TLE whose state at the epoch must be that state again (the mean set is an exact answer).
The table holds deep-space sets within a fraction of a degree of the equator and nearly
circular ones, where the lunar-solar periodics move the osculating orbit pole or
eccentricity vector by more than the mean one's length.
"""

import math

import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.elements import (
    TLE,
    CartesianState,
    CartesianVector,
    KeplerianElements,
    KeplerianState,
)
from orvantis._orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.time import Epoch

# name: (Kozai mean motion rev/day, e, i, node, argp, M (deg), epoch (days since 1950))
CASES = {
    "heo_i0.002": (2.1491506, 0.7286840, 0.0021061, 36.8018, 114.2747, 8.0360, 23320.3809),
    "molniya_i0.08": (2.0046928, 0.7225465, 0.0846802, 119.6041, 182.1199, 91.9048, 20412.0895),
    "geo_i0.01": (1.0172140, 0.0083447, 0.0114371, 105.2871, 40.3375, 224.9877, 19535.9133),
    "geo_i0_e0": (1.0027000, 0.0, 0.0, 80.0, 0.0, 48.0, 22000.5),
    "geo_e0": (1.0027000, 0.0, 0.0500, 80.0, 0.0, 48.0, 24100.25),
    "heo_i4e-6": (1.9630577, 0.5148086, 0.00000404, 103.5104, 340.6212, 34.5108, 21607.7906),
    "meo_i0.008": (3.2021379, 0.0223078, 0.0084265, 300.0, 20.0, 150.0, 25000.0),
    "meo_e2e-5": (4.5311920, 0.0000200, 0.3900, 54.6060, 220.9980, 225.6700, 18603.7338),
    "leo_i0.5": (15.05, 0.0012, 0.5, 10.0, 20.0, 30.0, 26000.0),
}


@pytest.mark.parametrize("name", CASES)
def test_osculating_set_of_an_sgp4_state_reproduces_it(name):
    n, e, i, node, argp, m, epoch_ds50 = CASES[name]
    sat = Satrec()
    sat.sgp4init(WGS72, "a", 1, epoch_ds50, 0.0, 0.0, 0.0, e, math.radians(argp),
                 math.radians(i), math.radians(m), n * 2.0 * math.pi / 1440.0,
                 math.radians(node))
    err, r, v = sat.sgp4(sat.jdsatepoch, sat.jdsatepochF)
    assert err == 0
    epoch = Epoch.from_days_since_1950(epoch_ds50, TimeSystem.UTC)
    osc = CartesianState(epoch, CartesianVector(*r), CartesianVector(*v),
                         ReferenceFrame.TEME).to_keplerian()
    elements = KeplerianElements(osc.semi_major_axis, osc.eccentricity, osc.inclination,
                                 osc.raan, osc.argument_of_perigee, osc.mean_anomaly)
    tle = TLE.from_elements(
        KeplerianState(epoch, elements, ReferenceFrame.TEME, KeplerianType.Osculating))
    assert tle.type == KeplerianType.Osculating
    state = tle.get_state_at_epoch(epoch)
    p, w = state.position, state.velocity
    assert math.dist((p.x, p.y, p.z), r) < 1e-6  # km
    assert math.dist((w.x, w.y, w.z), v) < 1e-9  # km/s
