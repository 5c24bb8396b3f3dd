"""Sensor noise figures and the fit: NaN is refused where a figure is set, by the field's name,
and changes nothing; a solve that meets a figure which cannot weigh a measurement (zero,
negative, or so small that 1/noise^2 is not finite) fails before any iteration, naming the
sensor and the field, with the estimator untouched; an infinite figure makes its measurement
carry no weight, so the fit is the fit without it.

Oracles: python3-sgp4 (the truth orbit behind the observations and the fitted orbit's
judge) and the fit of the same observations with the weightless measurement removed."""

import math
import pathlib
import re

import pytest

from test_batch_least_squares import ISS, displaced, sightings, worst_error

from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

OPTIONAL = ["range_noise", "range_rate_noise", "angular_rate_noise"]
# The measured values each figure weighs (wrong on purpose where they must not count).
MEASURED = {"range_noise": dict(range=12345.0), "range_rate_noise": dict(range_rate=3.0),
            "angular_rate_noise": dict(right_ascension_rate=0.5, declination_rate=-0.5)}
DATA = pathlib.Path(__file__).parent.parent / "data" / "obs"


def sensor_figures(s):
    return (s.id, s.name, s.angular_noise, s.range_noise, s.range_rate_noise, s.angular_rate_noise)


# ---- NaN where a figure is set ----

def test_constructor_refuses_a_nan_angular_noise():
    with pytest.raises(ValueError, match=r"^angular_noise must be a number, got nan$"):
        Sensor(math.nan)


@pytest.mark.parametrize("before", [None, 0.25], ids=["absent", "set"])
@pytest.mark.parametrize("field", OPTIONAL)
def test_setters_refuse_nan_and_change_nothing(field, before):
    s = Sensor(0.01)
    s.name = "radar"
    for name in OPTIONAL:
        if name != field:
            setattr(s, name, 0.5)
    if before is not None:
        setattr(s, field, before)
    kept = sensor_figures(s)
    with pytest.raises(ValueError, match=rf"^{field} must be a number, got nan$"):
        setattr(s, field, math.nan)
    assert sensor_figures(s) == kept


@pytest.mark.parametrize("value", [math.inf, 0.0, -1.0, 1e-300])
def test_numbers_are_stored_as_given(value):
    # Only the solve judges whether a figure can weigh a measurement.
    s = Sensor(value)
    for name in OPTIONAL:
        setattr(s, name, value)
    assert sensor_figures(s)[2:] == (value,) * 4


# ---- the solve's check ----

@pytest.fixture(scope="module")
def rows():
    """Sightings of the ISS set from python3-sgp4, every minute over half a day (19 in 5 passes)."""
    return list(sightings(ISS, 0.5))


def observation(row, sensor, ra_offset=0.0, dec_offset=0.0, **measured):
    t, site, ra, dec = row
    te = TopocentricElements((ra + ra_offset) % 360.0, dec + dec_offset)
    for name, value in measured.items():
        setattr(te, name, value)
    return Observation(sensor, utc(t), te, CartesianVector(*site))


def utc(t):
    return Epoch.from_days_since_1950(t, TimeSystem.UTC)


def good(rows):
    return [observation(r, Sensor(0.002)) for r in rows]


def prior():
    return Satellite.from_tle(TLE.from_lines(*displaced(ISS)))


def estimator_state(bls):
    k = bls.current_estimate.keplerian_state
    return (bls.current_estimate.id, k.epoch.days_since_1950, k.semi_major_axis, k.eccentricity,
            k.inclination, k.raan, k.argument_of_perigee, k.mean_anomaly, bls.iteration_count,
            bls.converged, bls.weighted_rms, bls.maneuver_epoch, bls.delta_v)


def sensor_with(field, value):
    """A sensor "bad" of angular noise 0.002 deg but for `value` as its figure `field`."""
    s = Sensor(value if field == "angular_noise" else 0.002)
    s.id = "bad"
    if field != "angular_noise":
        setattr(s, field, value)
    return s


def with_bad_sensor(rows, field, value):
    """Good observations with, in the middle, one from sensor_with(field, value) that carries
    the measurement the figure weighs."""
    observations = good(rows)
    middle = len(observations) // 2
    observations[middle] = observation(rows[middle], sensor_with(field, value), **MEASURED.get(field, {}))
    return observations


@pytest.mark.parametrize("maneuver", [False, True], ids=["plain", "maneuver"])
@pytest.mark.parametrize("value, text", [
    (0.0, "must be a positive number, got 0"),
    (-0.0, "must be a positive number, got -0"),
    (-0.5, "must be a positive number, got -0.5"),
    (-math.inf, "must be a positive number, got -inf"),
    (1e-300, "is too small to weigh a measurement (1/{field}^2 is not finite), got 1e-300"),
    (1e-160, "is too small to weigh a measurement (1/{field}^2 is not finite), got 1e-160"),
    (5e-324, "is too small to weigh a measurement (1/{field}^2 is not finite), got 5e-324"),
], ids=["zero", "minus-zero", "negative", "minus-inf", "1e-300", "1e-160", "subnormal"])
@pytest.mark.parametrize("field", ["angular_noise"] + OPTIONAL)
def test_solve_refuses_a_figure_that_cannot_weigh_and_changes_nothing(rows, field, value, text, maneuver):
    bls = BatchLeastSquares(with_bad_sensor(rows, field, value), prior())
    bls.estimate_maneuver = maneuver
    before = estimator_state(bls)
    message = f"Sensor bad: {field} " + text.format(field=field)
    with pytest.raises(RuntimeError, match="^" + re.escape(message) + "$"):
        bls.solve()
    assert estimator_state(bls) == before  # not even moved to the fit epoch


@pytest.mark.parametrize("field", OPTIONAL)
def test_a_figure_without_its_measurement_is_not_looked_at(rows, field):
    # An angles-only observation from a sensor whose figure for an absent measurement is 0.
    odd = Sensor(0.002)
    setattr(odd, field, 0.0)
    observations = good(rows)
    observations[3] = observation(rows[3], odd)
    bls = BatchLeastSquares(observations, prior())
    bls.solve()
    assert bls.converged and worst_error(bls.current_estimate, ISS, 0.5) < 0.01


# ---- infinite figures ----

def fitted(observations):
    bls = BatchLeastSquares(observations, prior())
    bls.solve()
    assert bls.converged
    return bls


def positions(bls, rows):
    out = []
    for t, _, _, _ in rows[::5]:
        p = bls.current_estimate.get_state_at_epoch(utc(t)).position
        out.append((p.x, p.y, p.z))
    return out


@pytest.mark.parametrize("field", ["angular_noise"] + OPTIONAL)
def test_an_infinite_figure_gives_the_fit_without_its_measurement(rows, field):
    # The weightless values are far off (5 deg, 12345 km, 3 km/s, 0.5 deg/s): any weight at all
    # would pull the orbit by kilometres.
    observations = good(rows)
    middle = len(observations) // 2
    offset = 5.0 if field == "angular_noise" else 0.0
    observations[middle] = observation(rows[middle], sensor_with(field, math.inf), offset, -offset,
                                       **MEASURED.get(field, {}))
    with_it = fitted(observations)
    if field == "angular_noise":
        without = fitted(observations[:middle] + observations[middle + 1:])
    else:
        observations[middle] = observation(rows[middle], Sensor(0.002))
        without = fitted(observations)

    assert worst_error(with_it.current_estimate, ISS, 0.5) < 0.01  # python3-sgp4 truth
    assert with_it.iteration_count == without.iteration_count
    for a, b in zip(positions(with_it, rows), positions(without, rows)):
        assert math.dist(a, b) < 1e-6  # km
    # The weightless measurements still count in m of the weighted RMS (sum / m).
    weightless_count = 2 if field in ("angular_noise", "angular_rate_noise") else 1
    m_with = 2 * len(observations) + len(MEASURED.get(field, {}))
    assert with_it.weighted_rms == pytest.approx(
        without.weighted_rms * math.sqrt((m_with - weightless_count) / m_with), rel=1e-9)


@pytest.mark.parametrize("maneuver", [False, True], ids=["plain", "maneuver"])
def test_a_solve_where_nothing_carries_weight_fails(rows, maneuver):
    weightless = Sensor(math.inf)
    weightless.range_noise = 0.0  # no range measured: not looked at
    bls = BatchLeastSquares([observation(r, weightless) for r in rows], prior())
    bls.estimate_maneuver = maneuver
    before = estimator_state(bls)
    with pytest.raises(RuntimeError, match="^No measurement carries weight: the noise of every measurement is "
                                           "infinite$"):
        bls.solve()
    assert estimator_state(bls) == before
    # Without observations the text stays the old one.
    with pytest.raises(RuntimeError, match="^No observations$"):
        BatchLeastSquares([], prior()).solve()


# ---- figures read from a sensor file ----

@pytest.mark.parametrize("line, text", [
    ("sigma_range        0.02", "range_noise is too small to weigh a measurement "
                                "(1/range_noise^2 is not finite), got 1e-300"),
    # Two tiny angular sigmas combine to sqrt(1e-600 + 1e-600) = 0.
    ("sigma_angles       0.003  0.004", "angular_noise must be a positive number, got 0"),
], ids=["range", "angles"])
def test_figures_of_a_sensor_file_are_judged_by_the_solve(tmp_path, line, text):
    sensors = (DATA / "sensors.txt").read_text()
    assert line in sensors
    tiny = line.split()[0] + " " + " ".join("1e-300" for _ in line.split()[1:])
    path = tmp_path / "sensors.txt"
    path.write_text(sensors.replace(line, tiny))
    observations = Observation.from_saal_files(str(path), str(DATA / "observations.b3"))
    assert any(o.sensor.id == "101" for o in observations)
    bls = BatchLeastSquares(observations, Satellite.from_tle(TLE.from_lines(*ISS)))
    with pytest.raises(RuntimeError, match="^" + re.escape("Sensor 101: " + text) + "$"):
        bls.solve()
    assert bls.iteration_count == 0 and bls.weighted_rms is None
