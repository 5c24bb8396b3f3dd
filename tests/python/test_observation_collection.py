"""ObservationCollection from Python: grouping of the fixture observations by sensor and
epoch, the mean direction and field of view (checked from the observations' own angles by
closed-form vector geometry), the sensor position (ERFA WGS-72 site turned by IAU 1982
sidereal time), the construction errors and the attribute conventions."""
import math
import os

import erfa
import numpy as np
import pytest

from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.time import Epoch

DATA = os.path.join(os.path.dirname(__file__), "..", "data", "obs")
EPOCH = 27089.5
DS50_JD = 2433281.5


def fixture_observations():
    return Observation.from_saal_files(os.path.join(DATA, "sensors.txt"), os.path.join(DATA, "observations.b3"))


def by_sensor_card():
    # The satellite numbers of the fixture's cards per sensor, all at one epoch.
    return {
        "101": {"11111", "22222", "44444", "55555", "66666", "66667", "66668", "66669", "77777"},
        "102": {"33333", "55556"},
        "103": {"88881", "88882"},
        "105": {"88888"},
    }


def unit(ra, dec):
    ra, dec = math.radians(ra), math.radians(dec)
    return np.array([math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec)])


def test_get_list_groups_by_sensor_and_epoch():
    collections = ObservationCollection.get_list(fixture_observations())
    groups = sorted({o.observed_satellite_id for o in c.observations} for c in collections)
    assert groups == sorted(by_sensor_card().values())
    # The first group is that of the first card; observations keep the card order.
    assert [o.observed_satellite_id for o in collections[0].observations][:3] == ["11111", "22222", "44444"]


def test_mean_direction_and_field_of_view():
    obs = fixture_observations()
    group = [o for o in obs if o.observed_satellite_id in by_sensor_card()["101"]]
    c = ObservationCollection(group)
    dirs = np.array([unit(o.right_ascension, o.declination) for o in group])
    mean = dirs.mean(axis=0)
    d = c.sensor_direction
    assert [d.x, d.y, d.z] == pytest.approx(list(mean), abs=1e-15)
    # Twice the largest, over the directions, of the angle from the raw mean vector and the
    # true angle from the mean direction plus 1 deg.
    m = mean / np.linalg.norm(mean)

    def acos_deg(c):
        return math.degrees(math.acos(min(1.0, max(-1.0, float(c)))))

    want = 2.0 * max(max(acos_deg(u @ mean), acos_deg(u @ m) + 1.0) for u in dirs)
    assert c.field_of_view == pytest.approx(want, abs=1e-9)
    assert c.epoch.days_since_1950 == pytest.approx(EPOCH, abs=1e-10)
    assert c.epoch.time_system == TimeSystem.UTC


def test_sensor_position_is_the_site_in_teme():
    group = [o for o in fixture_observations() if o.observed_satellite_id in by_sensor_card()["102"]]
    c = ObservationCollection(group)
    efg = erfa.gd2gce(6378.135, 1.0 / 298.26, math.radians(20.0), math.radians(-30.0), 0.2)
    ut1 = Epoch.from_days_since_1950(EPOCH, TimeSystem.UTC).to_system(TimeSystem.UT1).days_since_1950
    g = erfa.gmst82(DS50_JD, ut1)
    teme = [math.cos(g) * efg[0] - math.sin(g) * efg[1], math.sin(g) * efg[0] + math.cos(g) * efg[1], efg[2]]
    p = c.sensor_position
    assert [p.x, p.y, p.z] == pytest.approx(teme, abs=1e-7)


def test_two_directions_two_degrees_apart():
    # The same observation twice with its right ascension moved by 2 degrees.
    a = fixture_observations()[1]
    b = fixture_observations()[1]
    b.right_ascension = a.right_ascension + 2.0
    a.declination = b.declination = 0.0
    c = ObservationCollection([a, b])
    # Each 1 deg from the mean direction, which the 1 deg margin takes to 2: a field of 4
    # (the raw mean vector, of length cos 1 deg, would give 2 acos(cos^2(1 deg)) = 2.83).
    assert c.field_of_view == pytest.approx(4.0, abs=1e-9)
    d = c.sensor_direction
    assert math.sqrt(d.x**2 + d.y**2 + d.z**2) == pytest.approx(math.cos(math.radians(1.0)), abs=1e-12)


def test_single_observation():
    o = fixture_observations()[1]
    c = ObservationCollection([o])
    assert c.field_of_view == 0.0
    d = c.sensor_direction
    assert [d.x, d.y, d.z] == pytest.approx(list(unit(o.right_ascension, o.declination)), abs=1e-15)


def test_construction_errors():
    with pytest.raises(ValueError, match="^No observations provided$"):
        ObservationCollection([])
    obs = fixture_observations()
    from_101 = obs[1]
    from_102 = [o for o in obs if o.observed_satellite_id == "33333"][0]
    with pytest.raises(ValueError, match="^Observer positions do not match$"):
        ObservationCollection([from_101, from_102])
    with pytest.raises(TypeError, match="argument 'obs'"):
        ObservationCollection([from_101, 3])
    with pytest.raises(TypeError, match="argument 'obs'"):
        ObservationCollection.get_list(5)


def test_observations_are_copies():
    obs = fixture_observations()[:2]
    c = ObservationCollection(obs)
    obs[0].right_ascension = 123.0  # the caller's object: not the collection's copy
    first = c.observations[0]
    first.id = "changed"
    assert c.observations[0].id != "changed"
    assert c.observations[0].right_ascension != 123.0


@pytest.mark.parametrize(
    "name", ["epoch", "observations", "field_of_view", "sensor_position", "sensor_direction"]
)
def test_read_only_attributes(name):
    c = ObservationCollection(fixture_observations()[:1])
    with pytest.raises(AttributeError):
        setattr(c, name, 1.0)
    with pytest.raises(AttributeError):
        delattr(c, name)
    assert not hasattr(c, "id")
