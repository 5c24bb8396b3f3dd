"""Association of sensor frames that hold several objects seen together (association_frames.py):
every observation, exact or with a few arcseconds of noise, goes to the object it was made of,
through the collection's report, the constellation's reports and the satellite's query, in
fields from a fraction of a degree to the whole sky above the horizon, whether the members cache
their ephemerides or not. The constellation is the whole sample catalog keyed by NORAD number."""

import math

import pytest

from orvantis._orvantis.bodies import Constellation, Observatory, Sensor
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import ObservationCollection
from orvantis._orvantis.time import Epoch, TimeSpan

from association_frames import Sky, angle_deg, frames, unit
from screening_fixtures import catalog_rows, satellite

# Four sites, each at its own instant of 2024-03-01/02 UTC.
SCENES = [((20.7, -156.3, 3.0), 27090.2917), ((38.8, -104.5, 1.9), 27089.12644),
          ((28.3, -16.5, 2.4), 27090.05), ((-31.0, 149.1, 1.1), 27089.6)]
NOISE = {"exact": (0.0, 0.0), "2-5 arcsec": (2.0, 5.0)}


def catalog_members():
    rows = catalog_rows()
    members = Constellation()
    for norad in rows:
        members[str(norad)] = satellite(rows[norad])
    return rows, members


@pytest.fixture(scope="module")
def catalog():
    return catalog_members()


@pytest.fixture(scope="module")
def cached_catalog():
    """The catalog again, every member caching a 10-minute ephemeris over the scenes' days."""
    rows, members = catalog_members()
    members.cache_ephemeris(Epoch.from_days_since_1950(27089.0, TimeSystem.UTC),
                            Epoch.from_days_since_1950(27091.0, TimeSystem.UTC), TimeSpan.from_minutes(10.0))
    return rows, members


@pytest.fixture(scope="module")
def skies(catalog):
    rows, _ = catalog
    return [Sky(rows, Observatory(*site), day) for site, day in SCENES]


def assert_own(associations, norads, what):
    assert sorted((a.observation_id, a.satellite_id) for a in associations) == sorted(
        (str(n), str(n)) for n in norads), what


@pytest.mark.parametrize("cached", [False, True], ids=["fresh", "cached"])
@pytest.mark.parametrize("noise", NOISE)
def test_every_observation_of_a_frame_goes_to_its_own_object(request, skies, noise, cached):
    _, members = request.getfixturevalue("cached_catalog" if cached else "catalog")
    drawn = frames(skies)
    collections = [ObservationCollection(skies[k].frame(norads, NOISE[noise], seed=i))
                   for i, (k, _, norads) in enumerate(drawn)]
    fields = [c.field_of_view for c in collections]
    # Spread under a degree (past the 1 deg the field reaches beyond each side) to most of the sky.
    assert min(fields) - 2.0 < 1.0 and max(fields) > 150.0

    reports = members.get_association_reports(collections)
    for (k, what, norads), collection, report in zip(drawn, collections, reports):
        one = collection.get_association_report(members)
        for r in (report, one):
            assert_own(r.associations, norads, what)
            assert r.orphan_observations == [] and r.moving_satellite_ids == [], what
        for norad in norads:
            sat = members[str(norad)]
            assert collection.get_visibility(sat), (what, norad)
            best = sat.get_associations([collection])
            assert [a.observation_id for a in best] == [str(norad)], (what, norad)
            # The object lies off its line of sight by its distance times the noise angle.
            reach = math.dist(skies[k].lines_of_sight[norad], (0, 0, 0)) * math.radians(NOISE[noise][1] / 3600.0)
            assert best[0].residual.range < reach + 1e-3, (what, norad)


def collection_of(catalog, site, iso_or_day, norads):
    rows, members = catalog
    day = iso_or_day if isinstance(iso_or_day, float) else Epoch.from_iso(iso_or_day, TimeSystem.UTC).days_since_1950
    sky = Sky({n: rows[n] for n in norads}, Observatory(*site), day)
    assert sorted(sky.lines_of_sight) == sorted(norads)  # all in view
    return sky, ObservationCollection(sky.frame(norads))


def test_three_objects_seen_together_from_hawaii(catalog):
    _, members = catalog
    norads = (49948, 17112, 11219)
    _, collection = collection_of(catalog, (20.7, -156.3, 3.0), "2024-03-03T07:00:00", norads)
    three = Constellation()
    for n in norads:
        three[str(n)] = members[str(n)]
    for against in (three, members):
        report = collection.get_association_report(against)
        assert_own(report.associations, norads, "report")
        assert max(a.residual.range for a in report.associations) < 1e-3
    assert all(collection.get_visibility(members[str(n)]) for n in norads)


def test_a_direction_beyond_a_right_angle_from_the_mean(catalog):
    _, members = catalog
    norads = (46457, 26689, 48838, 52286, 10406)
    sky, collection = collection_of(catalog, (38.8, -104.5, 1.9), 27089.12644, norads)
    d = collection.sensor_direction
    mean = (d.x, d.y, d.z)
    assert math.sqrt(sum(x * x for x in mean)) < 0.6
    outer = angle_deg(sky.lines_of_sight[46457], mean)
    assert outer > 95.0
    assert collection.field_of_view / 2.0 >= outer + 1.0 - 1e-9
    assert collection.get_visibility(members["46457"])
    report = collection.get_association_report(members)
    assert_own(report.associations, norads, "report")
    assert report.orphan_observations == []


def test_one_sensor_at_two_sites_at_one_instant(catalog, skies):
    rows, members = catalog
    day = SCENES[0][1]
    here = skies[0]
    there = Sky(rows, Observatory(19.8, -155.5, 4.2), day)  # Mauna Kea, beside the first site
    sensor = Sensor(0.001)
    seen_here, seen_there = here.nearest(sorted(here.geo)[0], 3, among=here.geo), sorted(there.geo)[-2:]
    observations = here.frame(seen_here, sensor=sensor) + there.frame(seen_there, sensor=sensor)
    collections = ObservationCollection.get_list(observations)
    assert sorted(sorted(o.id for o in c.observations) for c in collections) == sorted(
        [sorted(map(str, seen_here)), sorted(map(str, seen_there))])
    for c, report in zip(collections, members.get_association_reports(collections)):
        assert_own(report.associations, [int(o.id) for o in c.observations], "site")


def tilted_towards(u, m, degrees):
    """Direction u turned by `degrees` along the great circle towards direction m."""
    u, m = unit(u), unit(m)
    c = sum(a * b for a, b in zip(u, m))
    towards = unit(tuple(b - c * a for a, b in zip(u, m)))
    t = math.radians(degrees)
    return tuple(math.cos(t) * a + math.sin(t) * b for a, b in zip(u, towards))


@pytest.mark.parametrize("off", [0.03, 0.1, 0.3])
def test_an_outermost_observation_off_its_element_set_stays_in_view(catalog, off):
    # Four objects to the north and 54067 to the south, over 100 deg from the mean direction;
    # 54067 observed `off` deg inside its element set's line of sight (towards the frame), so
    # its element set stands beyond every observation of the frame.
    _, members = catalog
    norads = (29981, 54319, 12159, 58662, 54067)
    sky, exact = collection_of(catalog, (38.8, -104.5, 1.9), 27089.04167, norads)
    d = exact.sensor_direction
    los = sky.lines_of_sight[54067]
    assert angle_deg(los, (d.x, d.y, d.z)) > 100.0
    u = tilted_towards(los, (d.x, d.y, d.z), off)
    obs = sky.frame(norads)
    obs[-1].right_ascension = math.degrees(math.atan2(u[1], u[0]))
    obs[-1].declination = math.degrees(math.asin(u[2]))
    collection = ObservationCollection(obs)
    d = collection.sensor_direction
    assert angle_deg(los, (d.x, d.y, d.z)) > angle_deg(u, (d.x, d.y, d.z)) + 0.5 * off
    assert collection.get_visibility(members["54067"])
    report = collection.get_association_report(members)
    assert_own(report.associations, norads, f"{off} deg off")
    assert report.orphan_observations == []
