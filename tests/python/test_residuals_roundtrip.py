"""Residuals and association, end to end: B3 cards are written from a known element set
and known sites (python3-sgp4 for the satellite, ERFA for the Earth's rotation, the
horizon and the J2000 <-> TEME rotation), read back through Observation.from_saal_files,
and compared with a Satellite made from the same element set.

Card resolution sets the floor of the comparison: 1e-4 deg in azimuth, elevation and
declination, 0.1 s of time in right ascension, 1 m in range and in a space-based sensor's
position. The scene is chosen so that this rounding stays below 1 m at the satellite: a
polar orbiter near 500 km altitude seen almost overhead from a site at 72 deg north
(where a declination near 72 deg makes a right-ascension step small on the sky), and a
space-based sensor 400 km from it looking at declination 75 deg. The space-based
sensor's direction is computed from its rounded card position, so that rounding cancels."""
import math

import erfa
import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import AssociationConfidence, TimeSystem
from orvantis._orvantis.estimation import Observation, ObservationCollection
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
WGS72_A, WGS72_F = 6378.135, 1.0 / 298.26
OMEGA_EARTH = 7.292115146706979e-5  # rad/s
TLE_EPOCH = 27089.5  # 2024-03-01 12:00 UTC


def with_check_digit(line):
    line = line.ljust(68)[:68]
    total = sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line)
    return line + str(total % 10)


def tle_lines(number, raan):
    return (
        with_check_digit(f"1 {number:05d}U 24001A   24061.50000000  .00000000  00000-0  00000-0 0  999"),
        with_check_digit(f"2 {number:05d}  97.4000 {raan:8.4f} 0010000  90.0000 270.0000 15.20000000 1000"),
    )


TARGET = tle_lines(70001, 45.0)
OTHER = tle_lines(70002, 75.0)  # the same orbit, its plane turned 30 deg about the pole

# ---- independent oracles -------------------------------------------------------------


def sgp4_state(lines, ds50):
    sat = Satrec.twoline2rv(*lines, WGS72)
    err, r, v = sat.sgp4(DS50_JD, ds50)
    assert err == 0
    return r, v


def gmst(ds50):
    # IAU 1982 GMST at the UT1 day count the system's time constants give.
    ut1 = Epoch.from_days_since_1950(ds50, TimeSystem.UTC).to_system(TimeSystem.UT1)
    return erfa.gmst82(DS50_JD, ut1.days_since_1950)


def rot_z(v, angle):
    c, s = math.cos(angle), math.sin(angle)
    return (c * v[0] - s * v[1], s * v[0] + c * v[1], v[2])


def efg_to_teme(efg, ds50):
    return rot_z(efg, gmst(ds50))


def teme_to_efg(teme, ds50):
    return rot_z(teme, -gmst(ds50))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def norm(a):
    return math.sqrt(sum(x * x for x in a))


def site_efg(lat, lon, alt):
    return tuple(erfa.gd2gce(WGS72_A, WGS72_F, math.radians(lon), math.radians(lat), alt))


def geodetic(efg):
    lon, lat, h = erfa.gc2gde(WGS72_A, WGS72_F, efg)
    return math.degrees(lat), math.degrees(lon), h


def tt_of(ds50):
    iy, im, iday, fd = erfa.jd2cal(DS50_JD, ds50)
    return ds50 + (erfa.dat(iy, im, iday, fd) + 32.184) / 86400.0


def teme_to_j2000(direction, ds50):
    """TEME of date -> mean J2000 right ascension and declination (deg): the equation of
    the equinoxes (IAU 1994) to true of date, then the IAU 1976/1980 precession-nutation
    matrix transposed."""
    tt = tt_of(ds50)
    ra, dec = erfa.c2s(direction)
    tod = erfa.s2c(ra + erfa.eqeq94(DS50_JD, tt), dec)
    j2000 = erfa.pnm80(DS50_JD, tt).T @ tod
    ra, dec = erfa.c2s(j2000)
    return math.degrees(erfa.anp(ra)), math.degrees(dec)


def az_el(los_teme, lat, lon, ds50):
    """Azimuth and elevation (deg) of a TEME line of sight at a geodetic site."""
    e_, n_, u_ = enu(teme_to_efg(los_teme, ds50), lat, lon)
    return math.degrees(math.atan2(e_, n_)) % 360.0, math.degrees(math.asin(u_ / norm(los_teme)))


def enu(v, lat, lon):
    p, l = math.radians(lat), math.radians(lon)
    e_ = -math.sin(l) * v[0] + math.cos(l) * v[1]
    n_ = -math.sin(p) * math.cos(l) * v[0] - math.sin(p) * math.sin(l) * v[1] + math.cos(p) * v[2]
    u_ = math.cos(p) * math.cos(l) * v[0] + math.cos(p) * math.sin(l) * v[1] + math.sin(p) * v[2]
    return e_, n_, u_


# ---- B3 cards (README, "B3 observation cards") ---------------------------------------


def signed_digits(value, digits):
    """A signed field: '-' then the digits for negative values, else one more digit."""
    if value < 0:
        return "-" + f"{-value:0{digits - 1}d}"
    return f"{value:0{digits}d}"


def overpunched(value, digits):
    """A field whose negative values carry the sign in the first character."""
    text = f"{abs(value):0{digits}d}"
    if value < 0:
        text = ("}" if text[0] == "0" else "JKLMNOPQR"[int(text[0]) - 1]) + text[1:]
    return text


class Card:
    def __init__(self, satellite, sensor, ds50, obs_type):
        self.cols = [" "] * 80
        iy, im, iday, fd = erfa.jd2cal(DS50_JD, ds50)
        doy = int(erfa.cal2jd(iy, im, iday)[1] - erfa.cal2jd(iy, 1, 1)[1]) + 1
        ms = round(fd * 86400000.0)
        hh, rest = divmod(ms, 3600000)
        mm, rest = divmod(rest, 60000)
        ss, sss = divmod(rest, 1000)
        self.put(1, "U")
        self.put(2, f"{satellite:05d}")
        self.put(7, f"{sensor:03d}")
        self.put(10, f"{iy % 100:02d}{doy:03d}{hh:02d}{mm:02d}{ss:02d}{sss:03d}")
        self.put(75, str(obs_type))

    def put(self, column, text):
        self.cols[column - 1:column - 1 + len(text)] = list(text)
        return self

    def elevation_or_declination(self, deg):
        return self.put(24, overpunched(round(deg * 1e4), 6))

    def azimuth(self, deg):
        return self.put(31, f"{round(deg * 1e4) % 3600000:07d}")

    def right_ascension(self, deg):
        tenths = round(deg / 15.0 * 36000.0) % 864000
        h, rest = divmod(tenths, 36000)
        m, rest = divmod(rest, 600)
        return self.put(31, f"{h:02d}{m:02d}{rest:03d}")

    def range(self, km):
        exponent = 0
        while round(km * 1e5 / 10 ** exponent) >= 10 ** 7:
            exponent += 1
        return self.put(39, f"{round(km * 1e5 / 10 ** exponent):07d}{exponent}")

    def range_rate(self, km_s):
        return self.put(47, signed_digits(round(km_s * 1e5), 8))

    def sensor_position(self, efg):
        for column, x in zip((47, 56, 65), efg):
            self.put(column, ("-" if x < 0 else "+") + f"{abs(round(x * 1e3)):08d}")
        return self

    def equinox(self, code):
        return self.put(76, str(code))

    def text(self):
        return "".join(self.cols).rstrip()


def card_epoch(ds50):
    """The day count a card can carry (whole milliseconds of UTC)."""
    return round(ds50 * 86400000.0) / 86400000.0


# ---- the scene -----------------------------------------------------------------------


def pass_over_72_north():
    """The first instant after the element epoch at which the target's sub-point reaches
    72 deg north, to 10 s."""
    t = TLE_EPOCH
    while t < TLE_EPOCH + 1.0:
        r, _ = sgp4_state(TARGET, t)
        if geodetic(teme_to_efg(r, t))[0] > 72.0:
            return t
        t += 10.0 / 86400.0
    raise AssertionError("no pass found")


class Scene:
    """Cards of every kind written from the target's true states, with the truth kept for
    each (its epoch, the satellite's range from the observer and the range rate)."""

    def __init__(self, tmp_path):
        t_pass = pass_over_72_north()
        r, _ = sgp4_state(TARGET, t_pass)
        lat, lon, _ = geodetic(teme_to_efg(r, t_pass))
        self.lat, self.lon, self.alt = round(lat - 0.3, 4), round(lon, 4), 0.2
        self.sensors = tmp_path / "sensors.txt"
        self.sensors.write_text(
            "sensor 701\n  name POLAR OPTICS\n  kind optical\n"
            f"  llh {self.lat} {self.lon} {self.alt}\n  sigma_angles 0.0001 0.0001\n\n"
            "sensor 702\n  name POLAR RADAR\n  kind radar\n"
            f"  llh {self.lat} {self.lon} {self.alt}\n  sigma_angles 0.001 0.001\n"
            "  sigma_range 0.01\n  sigma_range_rate 0.0001\n\n"
            "sensor 703\n  name SPACE TELESCOPE\n  kind optical\n  space\n  sigma_angles 0.0001 0.0001\n"
        )
        self.truth = []  # (card type, epoch, range from the observer km, range rate km/s)
        cards = []
        site = site_efg(self.lat, self.lon, self.alt)
        for k, kind in enumerate(["az/el", "az/el/range", "az/el/range/range rate", "J2000 ra/dec", "space J2000"]):
            t = card_epoch(t_pass + (k * 15.0 - 30.0) / 86400.0)
            r, v = sgp4_state(TARGET, t)
            if kind == "space J2000":
                # Observer 400 km from the target against the line of sight at declination
                # 75 deg; its card position is rounded to 1 m first.
                u = erfa.s2c(math.radians(30.0), math.radians(75.0))
                efg = teme_to_efg(sub(r, tuple(400.0 * x for x in u)), t)
                efg = tuple(round(x * 1e3) / 1e3 for x in efg)
                observer = efg_to_teme(efg, t)
            else:
                observer = efg_to_teme(site, t)
            los = sub(r, observer)
            rho = norm(los)
            observer_velocity = (-OMEGA_EARTH * observer[1], OMEGA_EARTH * observer[0], 0.0)
            rho_dot = sum(a * (b - c) for a, b, c in zip(los, v, observer_velocity)) / rho
            if kind.startswith("az/el"):
                az, el = az_el(los, self.lat, self.lon, t)
                obs_type = {"az/el": 1, "az/el/range": 2, "az/el/range/range rate": 3}[kind]
                card = Card(70001, 702 if obs_type > 1 else 701, t, obs_type)
                card.elevation_or_declination(el).azimuth(az)
                if obs_type > 1:
                    card.range(rho)
                if obs_type == 3:
                    card.range_rate(rho_dot)
            else:
                ra, dec = teme_to_j2000(tuple(x / rho for x in los), t)
                card = Card(70001, 703 if kind.startswith("space") else 701, t, 9 if kind.startswith("space") else 5)
                card.elevation_or_declination(dec).right_ascension(ra).equinox(2)
                if kind.startswith("space"):
                    card.sensor_position(efg)
            cards.append(card.text())
            self.truth.append((kind, t, rho, rho_dot))
        self.cards = tmp_path / "cards.b3"
        self.cards.write_text("\n".join(cards) + "\n")

    def read(self):
        return Observation.from_saal_files(str(self.sensors), str(self.cards))


@pytest.fixture(scope="module")
def scene(tmp_path_factory):
    return Scene(tmp_path_factory.mktemp("roundtrip"))


def target():
    return Satellite.from_tle(TLE.from_lines(*TARGET))


def other():
    return Satellite.from_tle(TLE.from_lines(*OTHER))


KINDS = ["az/el", "az/el/range", "az/el/range/range rate", "J2000 ra/dec", "space J2000"]


def test_cards_are_read_back_one_observation_each(scene):
    obs = scene.read()
    assert len(obs) == len(KINDS)
    for o, (kind, t, rho, rho_dot) in zip(obs, scene.truth):
        assert o.observed_satellite_id == "70001"
        assert o.epoch.days_since_1950 == pytest.approx(t, abs=1e-9)
        has_range = kind in ("az/el/range", "az/el/range/range rate")
        assert (o.range is not None) == has_range, kind
        if has_range:
            assert o.range == pytest.approx(rho, abs=0.6e-3)  # 1 m card resolution
        assert (o.range_rate is not None) == (kind == "az/el/range/range rate"), kind
        if o.range_rate is not None:
            assert o.range_rate == pytest.approx(rho_dot, abs=1e-5)  # 1 cm/s card resolution


@pytest.mark.parametrize("index", range(len(KINDS)), ids=KINDS)
def test_residual_against_the_source_elements_is_below_a_metre(scene, index):
    o = scene.read()[index]
    _, _, rho, _ = scene.truth[index]
    r = o.get_residual(target())
    assert r is not None
    assert r.range < 1e-3  # km
    # The residual is the line-of-sight error at the satellite's distance: below 0.5
    # arcsec here, and the pseudo-observed state moves with the satellite.
    assert math.degrees(r.range / rho) * 3600.0 < 0.5
    assert r.velocity == 0.0 and r.time == 0.0
    assert math.sqrt(r.radial ** 2 + r.in_track ** 2 + r.cross_track ** 2) == pytest.approx(r.range, abs=1e-12)


@pytest.mark.parametrize("index", range(len(KINDS)), ids=KINDS)
def test_high_confidence_for_the_source_and_none_for_another_satellite(scene, index):
    o = scene.read()[index]
    sat = target()
    best = ObservationCollection([o]).get_association(sat)
    assert best is not None
    assert best.confidence == AssociationConfidence.High
    assert best.satellite_id == sat.id
    assert best.observation_id == o.id
    stranger = other()
    assert ObservationCollection([o]).get_association(stranger) is None
    assert o.get_residual(stranger).range > 500.0


def test_satellite_residuals_and_rms_over_all_cards(scene):
    obs = scene.read()
    sat = target()
    residuals = sat.get_residuals(obs)
    assert len(residuals) == len(obs)
    assert max(r.range for r in residuals) < 1e-3
    rms = sat.get_rms(obs)
    assert rms == pytest.approx(math.sqrt(sum(r.range ** 2 for r in residuals) / len(residuals)), rel=1e-12)
    assert rms < 1e-3
    assert other().get_rms(obs) > 500.0
    associations = sat.get_associations([ObservationCollection([o]) for o in obs])
    assert [a.observation_id for a in associations] == [o.id for o in obs]
    assert all(a.confidence == AssociationConfidence.High for a in associations)
    assert other().get_associations([ObservationCollection([o]) for o in obs]) == []
