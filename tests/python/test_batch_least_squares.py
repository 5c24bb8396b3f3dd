"""BatchLeastSquares from Python: orbit recovery from right-ascension/declination
observations, the options and which of them start the fit over, the attribute rules and the
failures.

Oracles: python3-sgp4 (the truth orbits that generate the observations and judge the fitted
orbit), ERFA (site positions: WGS-72 ellipsoid, IAU 1982 sidereal time, UT1 = UTC as the
engine runs without time constants here), plain vector geometry for the directions.
"""

import math
import random

import erfa
import pytest

from maneuver_truth import site_teme
from tle_cases import CBERS, ISS, Oracle, as_brouwer_set, with_checksum

from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.elements import (TLE, CartesianVector, KeplerianElements, KeplerianState,
                                         TopocentricElements)
from orvantis._orvantis.enums import CovarianceType, KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Covariance, Observation, ObservationResidual
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
SITES = ((39.0, -104.8, 1.9), (35.7, 139.7, 0.1), (-31.9, 115.9, 0.0))  # deg, deg, km


def epoch_of(lines):
    """Day count of the set's epoch (UTC), from its line 1 field."""
    yy, doy = int(lines[0][18:20]), float(lines[0][20:32])
    year = 1900 + yy if yy >= 57 else 2000 + yy
    jd = erfa.cal2jd(year, 1, 1)
    return jd[0] + jd[1] - DS50_JD + doy - 1.0


def sightings(lines, days, step_s=60.0):
    """(day count, site TEME position, right ascension, declination) of the python-sgp4 orbit
    of `lines` seen from SITES above 10 deg elevation."""
    oracle, t0 = Oracle(lines), epoch_of(lines)
    for k in range(int(days * 86400.0 / step_s) + 1):
        t = t0 + k * step_s / 86400.0
        r, _ = oracle.state((t - t0) * 1440.0)
        for site in SITES:
            o, up = site_teme(site, t)
            d = [r[i] - o[i] for i in range(3)]
            rho = math.sqrt(sum(x * x for x in d))
            if math.degrees(math.asin(sum(d[i] * up[i] for i in range(3)) / rho)) < 10.0:
                continue
            yield t, o, math.degrees(math.atan2(d[1], d[0])) % 360.0, math.degrees(math.asin(d[2] / rho))


def observe(lines, days, step_s=60.0, noise=None, sigma=0.002, seed=3):
    """Observations of the python-sgp4 orbit of `lines` from SITES above 10 deg elevation."""
    rng = random.Random(seed)
    out = []
    for t, o, ra, dec in sightings(lines, days, step_s):
        if noise:
            ra, dec = ra + rng.gauss(0.0, noise), dec + rng.gauss(0.0, noise)
        out.append(Observation(Sensor(sigma), Epoch.from_days_since_1950(t, TimeSystem.UTC),
                               TopocentricElements(ra, dec), CartesianVector(*o)))
    return out


def displaced(lines, node=-0.03, mean_anomaly=0.06):
    """The set with its node and mean anomaly shifted (deg): several km away at the epoch."""
    l1, l2 = lines
    line2 = (l2[:17] + f"{float(l2[17:25]) + node:8.4f}" + l2[25:43]
             + f"{float(l2[43:51]) + mean_anomaly:8.4f}" + l2[51:68])
    return l1, with_checksum(line2)


def worst_error(fitted, lines, days, step_min=10.0):
    """Largest distance (km) between the fitted satellite and the python-sgp4 truth."""
    oracle, t0 = Oracle(lines), epoch_of(lines)
    worst = 0.0
    for k in range(int(days * 1440.0 / step_min) + 1):
        t = t0 + k * step_min / 1440.0
        r, _ = oracle.state(t - t0 and (t - t0) * 1440.0)
        p = fitted.get_state_at_epoch(Epoch.from_days_since_1950(t, TimeSystem.UTC)).position
        worst = max(worst, math.dist(r, (p.x, p.y, p.z)))
    return worst


CBERS_BROUWER = as_brouwer_set(CBERS, 2)


@pytest.mark.parametrize(
    "lines, drag, days, noise, limit_km",
    [
        (ISS, False, 1.0, None, 0.010),
        (ISS, False, 1.0, 0.002, 0.5),
        (CBERS_BROUWER, True, 1.5, None, 0.010),
        (CBERS_BROUWER, True, 1.5, 0.002, 0.5),
    ],
    ids=["gp-kozai", "gp-kozai-noise", "gp-brouwer-drag", "gp-brouwer-drag-noise"],
)
def test_recovery_of_a_displaced_orbit(lines, drag, days, noise, limit_km):
    observations = observe(lines, days, noise=noise)
    prior = Satellite.from_tle(TLE.from_lines(*displaced(lines)))
    assert worst_error(prior, lines, 0.0) > 4.0

    bls = BatchLeastSquares(observations, prior)
    bls.estimate_drag = drag
    bls.solve()

    assert bls.converged and bls.iteration_count <= 8
    fitted = bls.current_estimate
    assert worst_error(fitted, lines, days) < limit_km
    if noise:
        assert 0.8 < bls.weighted_rms < 1.2
    else:
        assert bls.weighted_rms < 0.05
    if drag and not noise:
        truth_drag = Oracle(lines).sat.bstar * 12.741621
        assert fitted.force_properties.drag_coefficient == pytest.approx(truth_drag, rel=0.01)
    # The fit epoch is the latest observation's.
    assert fitted.keplerian_state.epoch.days_since_1950 == observations[-1].epoch.days_since_1950

    residuals = bls.residuals
    assert len(residuals) == len(observations)
    assert all(isinstance(e, Epoch) and isinstance(r, ObservationResidual) for e, r in residuals)
    assert [e.days_since_1950 for e, _ in residuals] == [o.epoch.days_since_1950 for o in observations]
    rms = math.sqrt(sum(r.range ** 2 for _, r in residuals) / len(residuals))
    assert bls.rms == pytest.approx(rms, rel=1e-12)
    cov = bls.covariance
    assert isinstance(cov, Covariance) and cov.covariance_type == CovarianceType.Relative
    radial2 = sum(r.radial ** 2 for _, r in residuals) / len(residuals)
    assert cov.get_element(0, 0) == pytest.approx(radial2, rel=1e-9)
    assert bls.maneuver_epoch is None and bls.delta_v is None


@pytest.fixture(scope="module")
def arc():
    return observe(ISS, 0.3, step_s=120.0)


@pytest.fixture
def solved(arc):
    bls = BatchLeastSquares(arc, Satellite.from_tle(TLE.from_lines(*displaced(ISS))))
    bls.solve()
    assert bls.converged
    return bls


def test_fresh_estimator(arc):
    prior = Satellite.from_tle(TLE.from_lines(*ISS))
    bls = BatchLeastSquares(obs=arc, a_priori=prior)
    assert bls.converged is False and bls.iteration_count == 0
    for name in ("weighted_rms", "maneuver_epoch", "delta_v", "eccentricity_constraint_weight"):
        assert getattr(bls, name) is None
    assert bls.max_iterations == 20 and bls.allow_radial_delta_v is True
    assert bls.estimate_drag is False and bls.estimate_srp is False and bls.estimate_maneuver is False
    assert bls.output_type == KeplerianType.MeanKozaiGP
    assert bls.current_estimate.id == prior.id
    assert [o.id for o in bls.observations] == [o.id for o in arc]
    assert BatchLeastSquares.__text_signature__ == "(obs, a_priori)"
    assert BatchLeastSquares.solve.__text_signature__ == "($self)"


def test_options_that_start_over_and_those_that_do_not(solved):
    count, rms = solved.iteration_count, solved.weighted_rms
    solved.allow_radial_delta_v = False
    solved.max_iterations = 7
    solved.eccentricity_constraint_weight = 0.0
    assert (solved.iteration_count, solved.weighted_rms, solved.converged) == (count, rms, True)
    assert solved.allow_radial_delta_v is False and solved.max_iterations == 7
    assert solved.eccentricity_constraint_weight == 0.0
    solved.eccentricity_constraint_weight = None
    assert solved.eccentricity_constraint_weight is None

    estimate_id = solved.current_estimate.id
    solved.estimate_drag = True
    assert solved.iteration_count == 0 and solved.weighted_rms is None and solved.converged is False
    assert solved.current_estimate.id != estimate_id  # rebuilt from the a priori orbit
    assert solved.max_iterations == 7  # options are kept


def test_manoeuvre_option_turns_force_estimation_off(arc):
    bls = BatchLeastSquares(arc, Satellite.from_tle(TLE.from_lines(*ISS)))
    bls.output_type = KeplerianType.MeanBrouwerXP
    bls.estimate_drag = True
    bls.estimate_srp = True
    assert bls.estimate_srp is True  # kept for XP output
    bls.estimate_maneuver = True
    assert (bls.estimate_drag, bls.estimate_srp, bls.estimate_maneuver) == (False, False, True)
    bls.estimate_drag = True
    assert bls.estimate_drag is True and bls.estimate_maneuver is True


def test_radiation_pressure_only_for_extended_output(arc):
    bls = BatchLeastSquares(arc, Satellite.from_tle(TLE.from_lines(*ISS)))
    bls.estimate_srp = True
    assert bls.estimate_srp is False  # MeanKozaiGP output
    bls.output_type = KeplerianType.MeanBrouwerGP
    bls.estimate_srp = True
    assert bls.estimate_srp is False
    bls.output_type = KeplerianType.MeanBrouwerXP
    bls.estimate_srp = True
    assert bls.estimate_srp is True
    assert bls.current_estimate.keplerian_state.type == KeplerianType.MeanBrouwerXP


def test_a_priori_is_write_only_and_resets(solved):
    with pytest.raises(AttributeError):
        solved.a_priori
    other = Satellite.from_tle(TLE.from_lines(*CBERS))
    solved.a_priori = other
    assert solved.iteration_count == 0 and solved.converged is False
    assert solved.current_estimate.norad_id == other.norad_id


def test_observations_setter_resets_and_getters_copy(solved, arc):
    got = solved.observations
    got[0].right_ascension = 1.0
    assert solved.observations[0].right_ascension == arc[0].right_ascension
    solved.observations = arc[:5]
    assert len(solved.observations) == 5 and solved.iteration_count == 0


@pytest.mark.parametrize("name", ["observations", "a_priori", "output_type", "estimate_drag", "estimate_srp",
                                  "estimate_maneuver", "allow_radial_delta_v", "max_iterations",
                                  "eccentricity_constraint_weight"])
def test_deleting_attributes(solved, name):
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(solved, name)


@pytest.mark.parametrize("name, value, argument", [
    ("observations", [1], "obs"), ("a_priori", 1, "a_priori"), ("output_type", 0, "output_keplerian_type"),
    ("estimate_drag", 1, "use_drag"), ("estimate_srp", None, "use_srp"),
    ("estimate_maneuver", "yes", "estimate_maneuver"), ("allow_radial_delta_v", 0, "allow"),
    ("max_iterations", "20", "max_iterations"), ("eccentricity_constraint_weight", "1", "weight"),
])
def test_setter_types(solved, name, value, argument):
    with pytest.raises(TypeError, match=f"argument '{argument}'"):
        setattr(solved, name, value)


@pytest.mark.parametrize("name", ["current_estimate", "iteration_count", "converged", "weighted_rms", "rms",
                                  "residuals", "covariance", "maneuver_epoch", "delta_v"])
def test_read_only_results(solved, name):
    with pytest.raises(AttributeError):
        setattr(solved, name, None)


def test_failures(arc):
    prior = Satellite.from_tle(TLE.from_lines(*ISS))
    with pytest.raises(RuntimeError, match="^No observations$"):
        BatchLeastSquares([], prior).solve()
    with pytest.raises(BaseException) as info:
        BatchLeastSquares(arc, Satellite())
    assert type(info.value).__name__ == "PanicException"
    bls = BatchLeastSquares(arc, prior)
    with pytest.raises(BaseException) as info:
        bls.output_type = KeplerianType.Osculating
    assert type(info.value).__name__ == "PanicException"
    assert "Cannot set osculating elements directly; use TLE instead" in str(info.value)
    # Radiation pressure stays estimated only while the output is an extended (XP) set.
    bls = BatchLeastSquares(arc, prior)
    bls.output_type = KeplerianType.MeanBrouwerXP
    bls.estimate_srp = True
    bls.output_type = KeplerianType.MeanKozaiGP  # reset clears it again
    assert bls.estimate_srp is False


def test_max_iterations_zero_moves_the_estimate_to_the_fit_epoch(arc):
    bls = BatchLeastSquares(arc, Satellite.from_tle(TLE.from_lines(*ISS)))
    bls.max_iterations = 0
    bls.solve()
    assert bls.converged is False and bls.iteration_count == 0 and bls.weighted_rms is None
    assert bls.current_estimate.keplerian_state.epoch.days_since_1950 == arc[-1].epoch.days_since_1950
    with pytest.raises(OverflowError):
        bls.max_iterations = -1
