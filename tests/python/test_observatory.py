"""Observatory: the record and its binding rules, the site's TEME state (turning with the
Earth), the local sidereal angle, the topocentric direction to a satellite, and the
conversions between topocentric and horizon states seen from an observatory.

Oracles: ERFA (python3-erfa) for the site position on the WGS-72 ellipsoid (gd2gce) and the
IAU 1982 Greenwich sidereal time (gmst82; no time constants are loaded, so UT1 = UTC);
closed forms (omega x r, the direction of the site-to-satellite vector); astropy's
TEME -> PrecessedGeocentric(J2000) for mean-of-J2000 angles; python-sgp4 for the satellite.
"""

import math
import warnings

import erfa
import numpy as np
import pytest

from orvantis._orvantis.bodies import Observatory, Satellite, Sensor
from orvantis._orvantis.elements import (
    TLE,
    CartesianState,
    CartesianVector,
    HorizonElements,
    HorizonState,
    TopocentricState,
)
from orvantis._orvantis.enums import ReferenceFrame, TimeSystem
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
OMEGA = 7.292115146706979e-5  # rad/s
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
ISS_EPOCH = 21448.51782528


def epoch(days, system=TimeSystem.UTC):
    return Epoch.from_days_since_1950(days, system)


def vec(v):
    return np.array([v.x, v.y, v.z])


def site_teme(lat, lon, alt, days):
    efg = erfa.gd2gce(6378.135, 1.0 / 298.26, math.radians(lon), math.radians(lat), alt)
    g = erfa.gmst82(DS50_JD, days)
    c, s = math.cos(g), math.sin(g)
    return np.array([c * efg[0] - s * efg[1], s * efg[0] + c * efg[1], efg[2]])


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)


def test_new_observatory():
    o = Observatory(45.0, -75.0, 0.1)
    assert len(o.id) == 36 and o.id != Observatory(45.0, -75.0, 0.1).id
    assert o.name is None and o.sensors == []
    assert (o.latitude, o.longitude, o.altitude) == (45.0, -75.0, 0.1)


@pytest.mark.parametrize(
    "lat, lon, alt, days",
    [(0.0, 0.0, 0.0, ISS_EPOCH), (45.0, -75.0, 0.1, 21000.25), (-33.9, 18.4, 0.05, 27000.7), (78.2, 15.4, 0.5, 9.0)],
)
def test_state_is_the_site_turning_with_the_earth(lat, lon, alt, days):
    s = Observatory(lat, lon, alt).get_state_at_epoch(epoch(days))
    r = site_teme(lat, lon, alt, days)
    assert np.allclose(vec(s.position), r, rtol=0, atol=1e-8)
    assert np.allclose(vec(s.velocity), [-OMEGA * r[1], OMEGA * r[0], 0.0], rtol=0, atol=1e-12)
    assert s.frame == ReferenceFrame.TEME
    assert s.epoch.days_since_1950 == days


def test_equatorial_site_lies_in_the_equator_at_the_equatorial_radius():
    s = Observatory(0.0, 0.0, 0.0).get_state_at_epoch(epoch(ISS_EPOCH))
    assert np.linalg.norm(vec(s.position)) == pytest.approx(6378.135, abs=1e-9)
    assert abs(s.position.z) < 1e-12


def test_theta_is_greenwich_plus_longitude_unreduced():
    t = epoch(25000.3)
    g = erfa.gmst82(DS50_JD, 25000.3)
    assert Observatory(0.0, 180.0, 0.0).get_theta(t) == pytest.approx(g + math.pi, abs=1e-12)
    assert Observatory(0.0, 359.0, 0.0).get_theta(t) == pytest.approx(g + math.radians(359.0), abs=1e-12)
    with pytest.raises(BaseException) as info:
        Observatory(0.0, 0.0, 0.0).get_theta(epoch(25000.3, TimeSystem.TT))
    assert is_panic(info.value) and "Conversion from TT to UT1 not implemented" in str(info.value)


def test_sensors_are_copies():
    o = Observatory(45.0, -75.0, 0.1)
    s = Sensor(0.01)
    s.name = "first"
    o.add_sensor(s)
    s.name = "changed after adding"
    assert [x.name for x in o.sensors] == ["first"]
    o.sensors[0].name = "changed on a copy"
    assert o.sensors[0].name == "first"
    o.add_sensor(Sensor(0.02))
    assert [x.angular_noise for x in o.sensors] == [0.01, 0.02]
    with pytest.raises(TypeError, match="^argument 'sensor': "):
        o.add_sensor("not a sensor")


@pytest.mark.parametrize(
    "attribute, value, argument",
    [("id", 1, "site_id"), ("name", 1, "name"), ("latitude", "x", "latitude"), ("longitude", None, "longitude"),
     ("altitude", "x", "altitude")],
)
def test_setter_type_errors_name_the_argument(attribute, value, argument):
    with pytest.raises(TypeError, match=f"^argument '{argument}': "):
        setattr(Observatory(0.0, 0.0, 0.0), attribute, value)


@pytest.mark.parametrize("attribute", ["id", "name", "latitude", "longitude", "altitude"])
def test_attributes_cannot_be_deleted(attribute):
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(Observatory(0.0, 0.0, 0.0), attribute)


def test_sensors_cannot_be_assigned():
    with pytest.raises(AttributeError):
        Observatory(0.0, 0.0, 0.0).sensors = []


def test_from_cartesian_state_recovers_the_site():
    o = Observatory(45.0, -75.0, 0.1)
    t = epoch(ISS_EPOCH + 0.3)
    for frame in (ReferenceFrame.TEME, ReferenceFrame.J2000, ReferenceFrame.EFG):
        back = Observatory.from_cartesian_state(o.get_state_at_epoch(t).to_frame(frame))
        assert back.id != o.id and back.name is None and back.sensors == []
        assert back.latitude == pytest.approx(45.0, abs=1e-7)
        assert back.longitude == pytest.approx(-75.0, abs=1e-7)
        assert back.altitude == pytest.approx(0.1, abs=1e-6)
    tt = CartesianState(epoch(ISS_EPOCH, TimeSystem.TT), CartesianVector(7000.0, 0.0, 0.0),
                        CartesianVector(0.0, 0.0, 0.0), ReferenceFrame.TEME)
    with pytest.raises(BaseException) as info:
        Observatory.from_cartesian_state(tt)
    assert is_panic(info.value)


def iss():
    return Satellite.from_tle(TLE.from_lines(*ISS))


def sgp4_state(days):
    from sgp4.api import Satrec

    whole = math.floor(days)
    e, r, v = Satrec.twoline2rv(*ISS).sgp4(DS50_JD + whole, days - whole)
    assert e == 0
    return np.array(r), np.array(v)


@pytest.mark.parametrize("offset", [0.0, 0.013, 0.21])
def test_topocentric_to_satellite_is_the_line_of_sight(offset):
    days = ISS_EPOCH + offset
    o = Observatory(47.0671, 15.4933, 0.4933)
    topo = o.get_topocentric_to_satellite(epoch(days), iss(), ReferenceFrame.TEME)
    r, v = sgp4_state(days)
    site = site_teme(o.latitude, o.longitude, o.altitude, days)
    d = r - site
    dv = v - np.array([-OMEGA * site[1], OMEGA * site[0], 0.0])
    ra = math.degrees(math.atan2(d[1], d[0])) % 360.0
    dec = math.degrees(math.asin(d[2] / np.linalg.norm(d)))
    assert (topo.right_ascension - ra + 180.0) % 360.0 - 180.0 == pytest.approx(0.0, abs=1e-6)
    assert topo.declination == pytest.approx(dec, abs=1e-6)
    assert topo.range == pytest.approx(np.linalg.norm(d), abs=1e-5)
    assert topo.range_rate == pytest.approx(np.dot(d, dv) / np.linalg.norm(d), abs=1e-6)
    assert topo.right_ascension_rate is not None and topo.declination_rate is not None


def test_j2000_topocentric_angles_match_astropy_and_keep_the_teme_direction():
    import astropy.units as u
    from astropy.coordinates import TEME, PrecessedGeocentric
    from astropy.time import Time
    from astropy.utils import iers

    days = ISS_EPOCH + 0.013
    o = Observatory(47.0671, 15.4933, 0.4933)
    teme = o.get_topocentric_to_satellite(epoch(days), iss(), ReferenceFrame.TEME)
    j2000 = o.get_topocentric_to_satellite(epoch(days), iss(), ReferenceFrame.J2000)
    assert vec(j2000.observed_direction).tolist() == vec(teme.observed_direction).tolist()
    assert j2000.range == teme.range
    # The TEME line of sight as a distant geocentric direction, taken to mean of J2000.
    iers.conf.auto_download = False
    t = Time(DS50_JD + math.floor(days), days - math.floor(days), format="jd", scale="utc")
    t.delta_ut1_utc = 0.0
    direction = vec(teme.observed_direction) * 1e6
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        from astropy.coordinates import CartesianRepresentation

        src = TEME(CartesianRepresentation(direction * u.km), obstime=t)
        want = src.transform_to(PrecessedGeocentric(equinox="J2000", obstime=t))
    assert (j2000.right_ascension - want.ra.deg + 180.0) % 360.0 - 180.0 == pytest.approx(0.0, abs=1e-4)
    assert j2000.declination == pytest.approx(want.dec.deg, abs=1e-4)


@pytest.mark.parametrize(
    "make, system",
    [(Satellite, TimeSystem.UTC), (iss, TimeSystem.TT), (iss, TimeSystem.UT1)],
    ids=["no propagator", "TT epoch", "UT1 epoch"],
)
def test_topocentric_failures_name_both_ids_and_the_epoch(make, system):
    o = Observatory(45.0, -75.0, 0.1)
    sat = make()
    e = epoch(0.5, system)
    with pytest.raises(RuntimeError) as info:
        o.get_topocentric_to_satellite(e, sat, ReferenceFrame.TEME)
    assert str(info.value) == (
        f"Unable to calculate topocentric elements from observatory {o.id} to satellite {sat.id} at epoch "
        f"Epoch {{ days_since_1950: 0.5, time_system: {system.value} }}"
    )


# ---------------------------------------------------------------- conversions with an observatory


@pytest.fixture
def pass_geometry():
    """The ISS seen from Graz shortly after the element epoch: the site, the epoch and the
    horizon state of the satellite from the site (every field present)."""
    o = Observatory(47.0671, 15.4933, 0.4933)
    days = ISS_EPOCH + 0.013
    r, v = sgp4_state(days)
    target = CartesianState(epoch(days), CartesianVector(*r), CartesianVector(*v), ReferenceFrame.TEME)
    horizon = HorizonState.from_teme_states(o.get_state_at_epoch(epoch(days)), target)
    return o, days, horizon


def test_topocentric_from_horizon_state_is_the_line_of_sight(pass_geometry):
    o, days, horizon = pass_geometry
    topo = TopocentricState.from_horizon_state(horizon, o)
    want = o.get_topocentric_to_satellite(epoch(days), iss(), ReferenceFrame.TEME)
    assert (topo.right_ascension - want.right_ascension + 180.0) % 360.0 - 180.0 == pytest.approx(0.0, abs=1e-6)
    assert topo.declination == pytest.approx(want.declination, abs=1e-6)
    assert topo.range == horizon.range  # copied, not recomputed
    assert topo.range_rate == pytest.approx(want.range_rate, abs=1e-6)
    assert topo.right_ascension_rate == pytest.approx(want.right_ascension_rate, abs=1e-6)
    assert topo.declination_rate == pytest.approx(want.declination_rate, abs=1e-6)
    assert topo.epoch.days_since_1950 == days
    # Direction only: the same angles, no range and no rates.
    bare = TopocentricState.from_horizon_state(HorizonState(horizon.epoch, HorizonElements(horizon.azimuth,
                                                                                          horizon.elevation)), o)
    assert bare.range is None and bare.range_rate is None and bare.right_ascension_rate is None
    assert bare.right_ascension == pytest.approx(topo.right_ascension, abs=1e-6)


def test_topocentric_from_horizon_state_failures():
    o = Observatory(47.0, 15.0, 0.5)
    tt = HorizonState(epoch(ISS_EPOCH, TimeSystem.TT), HorizonElements(10.0, 20.0))
    with pytest.raises(RuntimeError, match="^Conversion from TT to UT1 not implemented$"):
        TopocentricState.from_horizon_state(tt, o)
    with pytest.raises(TypeError, match="^argument 'observer': "):
        TopocentricState.from_horizon_state(tt, "Graz")


def test_horizon_from_topocentric_state_is_the_azimuth_and_elevation(pass_geometry):
    o, days, horizon = pass_geometry
    topo = o.get_topocentric_to_satellite(epoch(days), iss(), ReferenceFrame.TEME)
    state = TopocentricState(epoch(days), topo)
    got = HorizonState.from_topocentric_state(state, o)
    assert (got.azimuth - horizon.azimuth + 180.0) % 360.0 - 180.0 == pytest.approx(0.0, abs=1e-6)
    assert got.elevation == pytest.approx(horizon.elevation, abs=1e-6)
    assert got.range == topo.range
    assert got.range_rate is None and got.azimuth_rate is None and got.elevation_rate is None
    assert got.epoch.days_since_1950 == days
    with pytest.raises(TypeError, match="^argument 'observer': "):
        HorizonState.from_topocentric_state(state, None)
