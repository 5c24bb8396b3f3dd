"""TLECatalog.fit_best_tle and TLE.get_observation_at_epoch."""

import pytest

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.catalogs import TLECatalog
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import KeplerianType
from orvantis._orvantis.estimation import Observation
from orvantis._orvantis.time import TimeSpan

ISS = (
    "1 25544U 98067A   24060.50000000  .00016717  00000-0  10270-3 0  9000",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391    01",
)
GPS = (
    "1 24876U 97035A   24060.50000000 -.00000042  00000-0  00000-0 0  9990",
    "2 24876  55.4871 118.9342 0048527  55.9640 304.5405  2.00564112    01",
)


def with_checksum(line):
    return line[:68] + str(sum(int(c) if c.isdigit() else (c == "-") for c in line[:68]) % 10)


def history(lines, days):
    base = TLE.from_lines(*(with_checksum(x) for x in lines))
    catalog = TLECatalog()
    for day in range(days):
        moved = Satellite.from_tle(base)
        moved.step_to_epoch(base.epoch - TimeSpan.from_days(day))
        catalog.add(TLE.from_lines(*moved.to_tle().lines))
    return base, catalog


@pytest.mark.parametrize("lines", [ISS, GPS], ids=["LEO, drag estimated", "GPS, SRP estimated"])
def test_a_week_of_element_sets_is_reproduced_within_a_kilometre(lines):
    base, catalog = history(lines, 7)
    best = catalog.fit_best_tle()
    assert best.type == KeplerianType.MeanBrouwerXP
    truth = Satellite.from_tle(base)
    worst = 0.0
    for hours in range(0, 24 * 7, 3):
        when = base.epoch - TimeSpan.from_hours(hours)
        worst = max(worst, best.get_state_at_epoch(when).position.distance(truth.get_state_at_epoch(when).position))
    assert worst < 1.0


def test_given_coefficients_replace_the_estimated_ones():
    base, catalog = history(ISS, 3)
    best = catalog.fit_best_tle(srp_coefficient=0.0, drag_coefficient=0.002)
    assert best.b_term == pytest.approx(0.002)


def test_failures():
    with pytest.raises(RuntimeError, match="^TLE catalog is empty$"):
        TLECatalog().fit_best_tle()
    with pytest.raises(TypeError, match="^argument 'drag_coefficient': "):
        history(ISS, 1)[1].fit_best_tle(drag_coefficient="x")
    # A coefficient no element set can carry is refused by name before any fit.
    catalog = history(ISS, 1)[1]
    for kwargs, name in ((dict(srp_coefficient=float("nan")), "srp_coefficient"),
                         (dict(drag_coefficient=float("inf")), "drag_coefficient")):
        with pytest.raises(RuntimeError, match=f"^force properties: {name} is not a finite number"):
            catalog.fit_best_tle(**kwargs)


def test_observation_at_epoch_points_at_the_satellite_from_below():
    tle = TLE.from_lines(*(with_checksum(x) for x in ISS))
    obs = tle.get_observation_at_epoch(tle.epoch)
    assert isinstance(obs, Observation)
    from orvantis._orvantis.elements import CartesianVector, SphericalVector

    state = tle.get_state_at_epoch(tle.epoch)
    # the line of sight from the sub-satellite point runs along the local vertical, close
    # to the geocentric direction of the satellite
    direction = SphericalVector(1.0, obs.right_ascension, obs.declination).to_cartesian()
    assert direction.angle(state.position) < 0.01  # radians
    assert obs.epoch.days_since_1950 == tle.epoch.days_since_1950


def test_constellation_from_a_catalog_has_its_keys_and_name(tmp_path):
    from orvantis._orvantis.bodies import Constellation

    lines = [with_checksum(x) for x in ISS] + [with_checksum(x) for x in GPS]
    path = tmp_path / "two.tle"
    path.write_text("\n".join(lines) + "\n")
    catalog = TLECatalog.from_tle_file(str(path))
    constellation = Constellation.from_tle_catalog(catalog)
    assert constellation.name == str(path)
    assert constellation.count == 2
    assert sorted(constellation.keys()) == sorted(catalog.keys())
    for key in catalog.keys():
        assert constellation[key].id == key
    with pytest.raises(TypeError, match="^argument 'catalog': "):
        Constellation.from_tle_catalog([])
