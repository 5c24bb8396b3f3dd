"""Proximity of a slow co-orbital eccentric pair: two GTO objects on one orbit, 0.005 deg
apart in mean anomaly, whose separation peaks at 5.379 km at perigee (where they drift
apart at 4.8 m/s) and bottoms out at 0.84 km at apogee. The peak lies between the points
at which the proximity search samples the propagators (every 2.5 minutes, a quarter of
each 10-minute step of the screening grid), 8 m above the nearest sample: a search that
looked at the samples alone would report an event at a threshold just below the peak.
Truth: python3-sgp4, brute force of the separation.
"""

import math

import numpy as np
import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Satellite
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis._orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
START = 27088.0  # 2024-02-29 00:00 UTC: the element sets' epoch and the window's start
HOURS = 8.0  # the window: perigee at 01:43:47, apogee at 07:01
SAMPLE_S = 150.0  # the search's samples: a quarter of the 10-minute grid step
EARTH_RADIUS = 6378.135  # km (WGS-72)


def gto_lines(mean_anomaly, norad):
    """A GTO (250 x 35786 km, 27 deg) as the package writes it, read back as lines."""
    rp, ra = EARTH_RADIUS + 250.0, EARTH_RADIUS + 35786.0
    elements = KeplerianElements(0.5 * (rp + ra), (ra - rp) / (ra + rp), 27.0, 0.0, 180.0, mean_anomaly)
    state = KeplerianState(Epoch.from_days_since_1950(START, TimeSystem.UTC), elements, ReferenceFrame.TEME,
                           KeplerianType.MeanKozaiGP)
    return TLE.from_elements(state, norad_id=norad).lines


PAIR = [gto_lines(300.75, 80001), gto_lines(300.755, 80002)]


class Separation:
    """The pair's separation (km) at seconds after START, from python3-sgp4."""

    def __init__(self):
        self.sats = [Satrec.twoline2rv(*lines) for lines in PAIR]

    def __call__(self, seconds):
        seconds = np.atleast_1d(np.asarray(seconds, float))
        jd = np.full(seconds.size, DS50_JD + START)
        positions = []
        for sat in self.sats:
            err, r, _ = sat.sgp4_array(jd, seconds / 86400.0)
            assert not err.any()
            positions.append(r)
        return np.linalg.norm(positions[0] - positions[1], axis=1)

    def extreme(self, sign):
        """(km, s) of the window's largest (sign 1) or least (sign -1) separation: every 10 s,
        then golden-section search around the best sample to 1 ms."""
        grid = np.append(np.arange(0.0, HOURS * 3600.0, 10.0), HOURS * 3600.0)
        k = int(np.argmax(sign * self(grid)))
        lo, hi = grid[max(k - 1, 0)], grid[min(k + 1, grid.size - 1)]
        g = (math.sqrt(5.0) - 1.0) / 2.0
        while hi - lo > 1e-3:
            c, d = hi - g * (hi - lo), lo + g * (hi - lo)
            if sign * self(c)[0] > sign * self(d)[0]:
                hi = d
            else:
                lo = c
        t = 0.5 * (lo + hi)
        return float(self(t)[0]), t


@pytest.fixture(scope="module")
def truth():
    separation = Separation()
    return separation, separation.extreme(1.0), separation.extreme(-1.0)


def events(threshold):
    """The pair's proximity events over the window on the three roads."""
    start = Epoch.from_days_since_1950(START, TimeSystem.UTC)
    end = Epoch.from_days_since_1950(START + HOURS / 24.0, TimeSystem.UTC)
    a, b = (Satellite.from_tle(TLE.from_lines(*lines)) for lines in PAIR)
    out = {"single": a.get_proximity_report(b, start, end, threshold).events}
    members = Constellation()
    members[b.id] = b
    out["vs_one"] = members.get_proximity_report_vs_one(a, start, end, threshold).events
    both = Constellation()
    both[a.id], both[b.id] = a, b
    out["vs_many"] = both.get_proximity_report_vs_many(start, end, threshold).events
    return out


def test_the_peak_lies_between_the_samples(truth):
    separation, (peak, at), (least, when) = truth
    assert peak == pytest.approx(5.379, abs=1e-3) and least == pytest.approx(0.842, abs=1e-3)
    assert 0.0 < at < when < HOURS * 3600.0  # both stationary, inside the window
    samples = separation(np.arange(0.0, HOURS * 3600.0 + 1.0, SAMPLE_S))
    assert samples.max() < peak - 0.005  # 5 m below the peak at every sample
    assert min(abs(at - k * SAMPLE_S) for k in range(int(HOURS * 3600 / SAMPLE_S) + 1)) > 60.0


def test_extremes_match_brute_force(truth):
    _, (peak, _), (least, _) = truth
    for road, found in events(peak + 0.01).items():
        assert len(found) == 1, road
        assert found[0].maximum_distance == pytest.approx(peak, abs=1e-3), road
        assert found[0].minimum_distance == pytest.approx(least, abs=1e-3), road


@pytest.mark.parametrize("above", [-0.001, 0.001], ids=["1 m below the peak", "1 m above"])
def test_threshold_next_to_the_peak(truth, above):
    _, (peak, _), _ = truth
    for road, found in events(peak + above).items():
        assert len(found) == (1 if above > 0 else 0), road
