"""TopocentricElements, TopocentricState, HorizonElements and HorizonState.

Oracles:
- astropy (5.x) TEME -> ITRS -> AltAz for a pass of the ISS propagated by python-sgp4: UT1 =
  UTC (delta_ut1_utc = 0) and no polar motion (an IERS-B table whose PM_x, PM_y and UT1_UTC
  columns are zeroed is made the active Earth orientation table), refraction off (pressure
  0). The target is made topocentric in ITRS by subtracting the site's Earth-fixed position,
  so astropy's ITRS -> AltAz step is the pure rotation into the local horizon of the site's
  WGS-84 geodetic latitude and longitude. The site is given to astropy as the Earth-fixed
  point whose TEME position our own EFG -> TEME rotation hands to the conversion. Rates are
  compared with central differences of astropy's azimuth, altitude and distance.
- astropy PrecessedGeocentric (mean equator and equinox J2000, geocentric, so no
  aberration) -> TEME of the epoch for J2000 right ascension and declination. That path
  runs GCRS -> CIRS -> ITRS -> TEME; the polar motion enters CIRS -> ITRS and leaves again
  in ITRS -> TEME, so it cancels whatever the table gives.
- Closed forms: the unit vector of two angles, the horizon array layout.
"""

import datetime
import math
import warnings

import numpy as np
import pytest

from orvantis._orvantis.elements import (
    CartesianState,
    CartesianVector,
    HorizonElements,
    HorizonState,
    TopocentricElements,
    TopocentricState,
)
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)


def epoch(days, system=TS.UTC):
    return Epoch.from_days_since_1950(days, system)


def vec(v):
    return np.array([v.x, v.y, v.z])


def state(days, r, v=(0.0, 0.0, 0.0), frame=RF.TEME, system=TS.UTC):
    return CartesianState(epoch(days, system), CartesianVector(*r), CartesianVector(*v), frame)


# ---------------------------------------------------------------- astropy oracles


def zero_eop_table():
    from astropy.utils import iers

    iers.conf.auto_download = False
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        table = iers.IERS_B.open().copy()
    for column in ("PM_x", "PM_y", "UT1_UTC"):
        table[column] = 0 * table[column]
    return table


def astropy_time(days, seconds=0.0):
    """UTC instant of a day count plus an offset in seconds (kept apart for precision)."""
    from astropy.time import Time

    t = Time(days + DS50_JD, seconds / 86400.0, format="jd", scale="utc")
    t.delta_ut1_utc = 0.0
    return t


def astropy_teme_to_itrs(days, r_teme, seconds=0.0):
    """TEME position (km) -> ITRS (km) without Earth orientation corrections."""
    import astropy.units as u
    from astropy.coordinates import ITRS, TEME, CartesianRepresentation
    from astropy.utils import iers

    t = astropy_time(days, seconds)
    with warnings.catch_warnings(), iers.earth_orientation_table.set(zero_eop_table()):
        warnings.simplefilter("ignore")
        itrs = TEME(CartesianRepresentation(np.asarray(r_teme) * u.km), obstime=t).transform_to(ITRS(obstime=t))
    return itrs.cartesian.xyz.to_value(u.km)


def astropy_altaz(days, r_teme, site_efg, seconds=0.0):
    """Azimuth, altitude (deg) and distance (km) of a TEME position from an Earth-fixed site."""
    import astropy.units as u
    from astropy.coordinates import ITRS, AltAz, CartesianRepresentation, EarthLocation

    t = astropy_time(days, seconds)
    site = EarthLocation.from_geocentric(*(np.asarray(site_efg) * u.km))
    rel = astropy_teme_to_itrs(days, r_teme, seconds) - np.asarray(site_efg)
    topo = ITRS(CartesianRepresentation(rel * u.km), obstime=t, location=site)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        aa = topo.transform_to(AltAz(obstime=t, location=site, pressure=0 * u.hPa))
    return aa.az.to_value(u.deg), aa.alt.to_value(u.deg), aa.distance.to_value(u.km)


def site_efg(lat, lon, height_km):
    """Earth-fixed position (km) of a geodetic point on the WGS-72 ellipsoid."""
    import astropy.units as u
    from astropy.coordinates import EarthLocation

    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, height_km * u.km, ellipsoid="WGS72")
    return np.array([c.to_value(u.km) for c in loc.to_geocentric()])


# ---------------------------------------------------------------- the pass


@pytest.fixture(scope="module")
def iss_pass():
    """Samples of an ISS pass seen from a site 5 deg south and 3 deg east of its ground
    point at t0: [(days, target TEME r, v)], the site's EFG position and the target's TEME
    position and velocity as a function of (days, seconds)."""
    from sgp4.api import Satrec

    sat = Satrec.twoline2rv(*ISS)
    t0 = sat.jdsatepoch + sat.jdsatepochF - DS50_JD + 0.02

    def position(days, seconds):
        jd = days + DS50_JD
        e, r, _ = sat.sgp4(math.floor(jd), jd - math.floor(jd) + seconds / 86400.0)
        assert e == 0
        return np.array(r)

    def teme(days, seconds=0.0):
        """Position and velocity; the velocity is the derivative of the SGP4 positions
        (Richardson-extrapolated central differences), which SGP4's own velocity departs
        from by about 1e-5 km/s, so that astropy's differences see the same motion."""

        def central(h):
            return (position(days, seconds + h) - position(days, seconds - h)) / (2.0 * h)

        return position(days, seconds), (4.0 * central(0.5) - central(1.0)) / 3.0

    import astropy.units as u
    from astropy.coordinates import EarthLocation

    r0, _ = teme(t0)
    ground = EarthLocation.from_geocentric(*(astropy_teme_to_itrs(t0, r0) * u.km))
    lat, lon = ground.lat.to_value(u.deg) - 5.0, ground.lon.to_value(u.deg) + 3.0
    efg = site_efg(lat, lon, 0.35)
    samples = [(t0 + k * 45.0 / 86400.0, *teme(t0 + k * 45.0 / 86400.0)) for k in range(-4, 5)]
    return samples, efg, teme


def sensor_teme(days, efg, system=TS.UTC):
    """The site's TEME state by our own EFG -> TEME rotation."""
    return state(days, efg, frame=RF.EFG, system=system).to_frame(RF.TEME)


def astropy_rates(days, teme, efg):
    """Azimuth, altitude and distance rates (deg/s, km/s) of the target from the site:
    Richardson-extrapolated central differences of astropy's values over +-0.5 s and +-1 s."""

    def central(h):
        (az_m, el_m, d_m), (az_p, el_p, d_p) = (
            astropy_altaz(days, teme(days, s)[0], efg, s) for s in (-h, h)
        )
        return np.array([(az_p - az_m + 180.0) % 360.0 - 180.0, el_p - el_m, d_p - d_m]) / (2.0 * h)

    return (4.0 * central(0.5) - central(1.0)) / 3.0


def test_horizon_state_of_a_pass_matches_astropy(iss_pass):
    samples, efg, teme = iss_pass
    elevations = []
    for days, r, v in samples:
        hs = HorizonState.from_teme_states(sensor_teme(days, efg), state(days, r, v))
        az, el, rng = astropy_altaz(days, r, efg)
        elevations.append(el)
        assert abs((hs.azimuth - az + 180.0) % 360.0 - 180.0) < 1e-4, days
        assert abs(hs.elevation - el) < 1e-4, days
        assert abs(hs.range - rng) < 1e-4, days  # 10 cm
        az_rate, el_rate, range_rate = astropy_rates(days, teme, efg)
        assert abs(hs.azimuth_rate - az_rate) < 1e-5, days
        assert abs(hs.elevation_rate - el_rate) < 1e-5, days
        assert abs(hs.range_rate - range_rate) < 1e-5, days  # 1 cm/s
        assert hs.epoch.days_since_1950 == days and hs.epoch.time_system == TS.UTC
    # the samples really are a pass over the site: above the horizon, rising then setting
    assert min(elevations) > 0.0 and max(elevations) > 20.0
    assert elevations.index(max(elevations)) not in (0, len(elevations) - 1)


def test_horizon_state_uses_sensor_epoch_and_ignores_frame_labels(iss_pass):
    samples, efg, _ = iss_pass
    days, r, v = samples[3]
    base = HorizonState.from_teme_states(sensor_teme(days, efg), state(days, r, v))
    other = HorizonState.from_teme_states(
        sensor_teme(days, efg), state(days + 1.5, r, v, frame=RF.J2000, system=TS.TAI)
    )
    for name in ("azimuth", "elevation", "range", "range_rate", "azimuth_rate", "elevation_rate"):
        assert getattr(other, name) == getattr(base, name)
        assert isinstance(getattr(other, name), float)
    assert other.epoch.days_since_1950 == days and other.epoch.time_system == TS.UTC
    # the sensor's velocity is not read
    moving = sensor_teme(days, efg)
    moving = CartesianState(moving.epoch, moving.position, CartesianVector(1.0, -2.0, 3.0), RF.TEME)
    assert HorizonState.from_teme_states(moving, state(days, r, v)).azimuth_rate == base.azimuth_rate


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)


@pytest.mark.parametrize(
    "sensor_system, target_offset, message",
    [
        (TS.TT, (1000.0, 0.0, 0.0), '"Conversion from TT to UT1 not implemented"'),
        (TS.UT1, (1000.0, 0.0, 0.0), '"Conversion from UT1 to UT1 not implemented"'),
        (TS.UTC, (0.0, 0.0, 0.0), None),  # target at the sensor: the library's error text
    ],
)
def test_horizon_state_failures_are_panics(sensor_system, target_offset, message):
    days = 21000.25
    sensor = state(days, (6378.0, 10.0, 20.0), system=sensor_system)
    target = state(days, np.array([6378.0, 10.0, 20.0]) + target_offset, (1.0, 2.0, 3.0))
    with pytest.raises(BaseException) as info:
        HorizonState.from_teme_states(sensor, target)
    assert is_panic(info.value)
    text = str(info.value)
    prefix = "called `Result::unwrap()` on an `Err` value: "
    assert text.startswith(prefix)
    if message is not None:
        assert text == prefix + message
    else:
        assert text.startswith(prefix + '"') and text.endswith('"') and len(text) > len(prefix) + 2


# ---------------------------------------------------------------- J2000 to TEME


@pytest.mark.parametrize(
    "when, ra, dec",
    [
        (datetime.datetime(1975, 3, 1, 6, 0), 10.0, 20.0),
        (datetime.datetime(2000, 1, 1, 12, 0), 250.5, -45.25),
        (datetime.datetime(2008, 9, 20, 12, 25, 40), 83.63, 22.01),
        (datetime.datetime(2024, 7, 1, 0, 0), 359.9, 0.0),
        (datetime.datetime(2045, 11, 30, 18, 0), 120.0, 89.0),
        (datetime.datetime(2045, 11, 30, 18, 0), 300.0, -85.0),
    ],
)
def test_from_j2000_matches_astropy(when, ra, dec):
    import astropy.units as u
    from astropy.coordinates import TEME, PrecessedGeocentric
    from astropy.utils import iers

    delta = when - datetime.datetime(1950, 1, 1)
    days = 1.0 + delta.days + delta.seconds / 86400.0
    t = astropy_time(days)
    with warnings.catch_warnings(), iers.earth_orientation_table.set(zero_eop_table()):
        warnings.simplefilter("ignore")
        src = PrecessedGeocentric(ra=ra * u.deg, dec=dec * u.deg, distance=1e6 * u.km, equinox="J2000", obstime=t)
        want = src.transform_to(TEME(obstime=t)).cartesian.xyz.to_value(u.km)
    want /= np.linalg.norm(want)
    got = TopocentricElements.from_j2000(epoch(days), ra, dec)
    angle = math.degrees(math.acos(min(1.0, float(np.dot(vec(got.observed_direction), want)))))
    assert angle < 1e-4
    assert got.range is None and got.range_rate is None
    assert got.right_ascension_rate is None and got.declination_rate is None


def test_from_j2000_precesses_and_ignores_time_system():
    a = TopocentricElements.from_j2000(epoch(9000.0), 45.0, 30.0)
    b = TopocentricElements.from_j2000(epoch(27000.0), 45.0, 30.0)
    # about 50 arcseconds a year of precession over ~49 years
    assert abs(b.right_ascension - a.right_ascension) > 0.5
    c = TopocentricElements.from_j2000(epoch(27000.0, TS.TT), 45.0, 30.0)
    assert (c.right_ascension, c.declination) == (b.right_ascension, b.declination)


# ---------------------------------------------------------------- TopocentricElements


@pytest.mark.parametrize(
    "ra, dec, direction",
    [
        (0.0, 0.0, (1.0, 0.0, 0.0)),
        (0.0, 90.0, (6.123233995736766e-17, 0.0, 1.0)),
        (90.0, 0.0, (6.123233995736766e-17, 1.0, 0.0)),
        (180.0, -90.0, (-6.123233995736766e-17, 7.498798913309288e-33, -1.0)),
        (-45.0, 45.0, (0.5, -0.5, math.sqrt(0.5))),
    ],
)
def test_observed_direction_is_the_unit_vector_of_the_angles(ra, dec, direction):
    t = TopocentricElements(ra, dec)
    assert vec(t.observed_direction) == pytest.approx(direction, abs=1e-15)
    # made at (0, 0) and moved to (ra, dec) by the two setters gives the same vector
    s = TopocentricElements(0.0, 0.0)
    s.right_ascension = ra
    s.declination = dec
    assert tuple(vec(s.observed_direction)) == tuple(vec(t.observed_direction))


def test_direction_edge_case_and_range_leaves_it_unchanged():
    t = TopocentricElements(0.0, 0.0)
    assert tuple(vec(t.observed_direction)) == (1.0, 0.0, 0.0)
    t.declination = 90.0
    assert tuple(vec(t.observed_direction)) == (6.123233995736766e-17, 0.0, 1.0)
    t.range = 1234.5
    t.right_ascension_rate = 0.25
    assert tuple(vec(t.observed_direction)) == (6.123233995736766e-17, 0.0, 1.0)
    # the direction is a copy
    d = t.observed_direction
    t.right_ascension = 90.0
    assert tuple(vec(d)) == (6.123233995736766e-17, 0.0, 1.0)


OPTIONAL_TOPO = ["range", "range_rate", "right_ascension_rate", "declination_rate"]
OPTIONAL_HORIZON = ["range", "range_rate", "azimuth_rate", "elevation_rate"]


@pytest.mark.parametrize(
    "make, optional, required",
    [
        (lambda: TopocentricElements(1.0, 2.0), OPTIONAL_TOPO, ["right_ascension", "declination"]),
        (lambda: HorizonElements(1.0, 2.0), OPTIONAL_HORIZON, ["azimuth", "elevation"]),
        (lambda: HorizonState(epoch(1.0), HorizonElements(1.0, 2.0)), OPTIONAL_HORIZON, ["azimuth", "elevation"]),
    ],
)
def test_optional_and_required_attributes(make, optional, required):
    obj = make()
    for name in optional:
        assert getattr(obj, name) is None
        setattr(obj, name, 3.5)
        assert getattr(obj, name) == 3.5
        setattr(obj, name, 7)  # an int is taken as a float
        assert getattr(obj, name) == 7.0 and isinstance(getattr(obj, name), float)
        setattr(obj, name, None)
        assert getattr(obj, name) is None
        with pytest.raises(TypeError, match=f"'{name}'"):
            setattr(obj, name, "1.0")
        with pytest.raises(AttributeError, match="can't delete attribute"):
            delattr(obj, name)
    for name in required:
        setattr(obj, name, -12.5)
        assert getattr(obj, name) == -12.5
        with pytest.raises(TypeError, match=f"'{name}'"):
            setattr(obj, name, None)
        with pytest.raises(AttributeError, match="can't delete attribute"):
            delattr(obj, name)


def test_constructor_arguments_are_checked():
    with pytest.raises(TypeError, match="'declination'"):
        TopocentricElements(1.0, "2")
    with pytest.raises(TypeError, match="'elevation'"):
        HorizonElements(1.0, None)
    with pytest.raises(TypeError, match="'epoch'"):
        TopocentricState(1.0, TopocentricElements(1.0, 2.0))
    with pytest.raises(TypeError, match="'elements'"):
        TopocentricState(epoch(1.0), HorizonElements(1.0, 2.0))
    with pytest.raises(TypeError, match="'elements'"):
        HorizonState(epoch(1.0), TopocentricElements(1.0, 2.0))
    with pytest.raises(TypeError, match="'target_teme'"):
        HorizonState.from_teme_states(state(1.0, (7000.0, 0.0, 0.0)), None)
    with pytest.raises(TypeError, match="'epoch'"):
        TopocentricElements.from_j2000(21000.0, 1.0, 2.0)
    h = HorizonState(epoch(1.0), HorizonElements(1.0, 2.0))
    with pytest.raises(TypeError, match="'epoch'"):
        h.epoch = 5.0
    with pytest.raises(TypeError, match="'elements'"):
        h.elements = TopocentricElements(1.0, 2.0)


def test_text_signatures():
    assert TopocentricElements.__text_signature__ == "(right_ascension, declination)"
    assert TopocentricState.__text_signature__ == "(epoch, elements)"
    assert HorizonElements.__text_signature__ == "(azimuth, elevation)"
    assert HorizonState.__text_signature__ == "(epoch, elements)"
    assert TopocentricElements.from_j2000.__text_signature__ == "(epoch, right_ascension, declination)"
    assert HorizonState.from_teme_states.__text_signature__ == "(sensor_teme, target_teme)"


# ---------------------------------------------------------------- TopocentricState


def test_topocentric_state_is_a_read_only_copy():
    e = TopocentricElements(30.0, -10.0)
    e.range = 900.0
    e.declination_rate = -0.01
    s = TopocentricState(epoch(20000.5, TS.TAI), e)
    e.right_ascension = 31.0  # the state holds a copy
    e.range = None
    assert (s.right_ascension, s.declination, s.range) == (30.0, -10.0, 900.0)
    assert s.range_rate is None and s.right_ascension_rate is None and s.declination_rate == -0.01
    assert (s.epoch.days_since_1950, s.epoch.time_system) == (20000.5, TS.TAI)
    inner = s.elements
    inner.right_ascension = 99.0
    assert s.elements.right_ascension == 30.0
    assert tuple(vec(s.elements.observed_direction)) == tuple(vec(TopocentricElements(30.0, -10.0).observed_direction))
    for name in ["epoch", "elements", "right_ascension", "declination", *OPTIONAL_TOPO]:
        with pytest.raises(AttributeError):
            setattr(s, name, None)


# ---------------------------------------------------------------- HorizonElements / HorizonState


@pytest.mark.parametrize(
    "fields, array",
    [
        ({}, [1.0, 10.0, 20.0, 0.0, 0.0, 0.0]),
        ({"range": 800.0, "elevation_rate": 0.5}, [800.0, 10.0, 20.0, 0.0, 0.0, 0.5]),
        ({"range": 0.0}, [0.0, 10.0, 20.0, 0.0, 0.0, 0.0]),
        (
            {"range": 2.5, "range_rate": -1.5, "azimuth_rate": 0.125, "elevation_rate": -0.25},
            [2.5, 10.0, 20.0, -1.5, 0.125, -0.25],
        ),
        ({"range_rate": 3.0}, [1.0, 10.0, 20.0, 3.0, 0.0, 0.0]),
    ],
)
def test_xa_rae_layout(fields, array):
    h = HorizonElements(10.0, 20.0)
    for name, value in fields.items():
        setattr(h, name, value)
    got = h.xa_rae
    assert type(got) is list and got == array
    got[0] = -99.0  # a new list at each read
    assert h.xa_rae == array


def test_range_back_to_none_restores_one_km():
    h = HorizonElements(10.0, 20.0)
    h.range = 800.0
    h.range = None
    assert h.xa_rae[0] == 1.0


def test_horizon_state_elements_replace_everything_at_once():
    e = HorizonElements(1.0, 2.0)
    e.range, e.range_rate, e.azimuth_rate, e.elevation_rate = 10.0, 20.0, 30.0, 40.0
    s = HorizonState(epoch(15000.0, TS.TAI), e)
    e.azimuth = 5.0  # constructed from a copy
    assert s.azimuth == 1.0 and s.elevation_rate == 40.0
    s.elements = HorizonElements(7.0, 8.0)
    assert (s.azimuth, s.elevation) == (7.0, 8.0)
    assert [s.range, s.range_rate, s.azimuth_rate, s.elevation_rate] == [None] * 4
    assert (s.epoch.days_since_1950, s.epoch.time_system) == (15000.0, TS.TAI)
    # epoch and elements read back as copies
    s.elements.azimuth = 100.0
    assert s.azimuth == 7.0
    s.epoch = epoch(16000.0)
    assert (s.epoch.days_since_1950, s.epoch.time_system) == (16000.0, TS.UTC)
    s.range = 42.0
    assert s.elements.range == 42.0 and s.elements.xa_rae[0] == 42.0
