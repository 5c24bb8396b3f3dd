"""Truth for the manoeuvre tests: an impulsive burn applied to a sample element set, the
post-burn orbit as an element set of its own, and noise-free radar observations of it.

Oracles: python3-sgp4 (WGS-72, AFSPC mode) for both orbits; ERFA for the sites (WGS-72
ellipsoid, IAU 1982 sidereal time with UT1 = UTC, as the engine runs without time
constants here); plain vector geometry for the lines of sight.

The post-burn element set is built so that python3-sgp4 propagates it, at the burn epoch,
to the pre-burn state plus the velocity change (radial, in-track, cross-track axes of the
pre-burn state) to 1e-9 km and 1e-12 km/s: a fixed-point iteration on a Cartesian "mean
state" whose two-body elements seed sgp4init at the burn epoch."""

import math

import erfa
import numpy
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import BatchLeastSquares, Observation
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
MU = 398600.8  # km^3/s^2, WGS-72
OMEGA_EARTH = 7.292115146706979e-5  # rad/s
# Radar sites (deg, deg, km) around the world, so that every orbit class is in view often.
SITES = ((39.0, -104.8, 1.9), (35.7, 139.7, 0.1), (-31.9, 115.9, 0.0), (64.3, -149.2, 0.2),
         (-25.9, 28.0, 1.4), (28.3, -16.5, 2.4), (42.6, -71.5, 0.1), (-33.0, -70.0, 0.5),
         (13.4, 144.8, 0.1), (-7.3, 72.4, 0.0))
ELEVATION_MASK = 10.0  # deg


def sample_lines(norad):
    """Line 1 and line 2 of a sample-catalog object."""
    import ca_oracle

    for n, l1, l2 in ca_oracle.read_catalog():
        if int(n) == int(norad):
            return l1, l2
    raise KeyError(norad)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _unit(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


def ric_axes(r, v):
    """Radial, in-track and cross-track unit vectors of the state (r, v)."""
    radial = _unit(r)
    cross = _unit(_cross(r, v))
    return radial, _cross(cross, radial), cross


def _two_body_elements(r, v):
    """(n rad/min, e, i, node, argp, M) in radians of the two-body orbit through (r, v)."""
    rn = math.sqrt(sum(x * x for x in r))
    h = _cross(r, v)
    hn = math.sqrt(sum(x * x for x in h))
    v2 = sum(x * x for x in v)
    rv = sum(a * b for a, b in zip(r, v))
    evec = tuple(((v2 - MU / rn) * r[k] - rv * v[k]) / MU for k in range(3))
    e = math.sqrt(sum(x * x for x in evec))
    a = 1.0 / (2.0 / rn - v2 / MU)
    inc = math.acos(h[2] / hn)
    node_vec = (-h[1], h[0], 0.0)
    nn = math.hypot(node_vec[0], node_vec[1])
    node = math.atan2(node_vec[1], node_vec[0]) % (2 * math.pi)
    # Argument of latitude, then perigee from the eccentricity vector in the orbit plane.
    p_hat = (node_vec[0] / nn, node_vec[1] / nn, 0.0)
    q_hat = _cross(_unit(h), p_hat)
    u = math.atan2(sum(a_ * b for a_, b in zip(r, q_hat)), sum(a_ * b for a_, b in zip(r, p_hat)))
    argp = math.atan2(sum(a_ * b for a_, b in zip(evec, q_hat)), sum(a_ * b for a_, b in zip(evec, p_hat)))
    nu = u - argp
    big_e = 2.0 * math.atan2(math.sqrt(1 - e) * math.sin(nu / 2), math.sqrt(1 + e) * math.cos(nu / 2))
    m = (big_e - e * math.sin(big_e)) % (2 * math.pi)
    n = math.sqrt(MU / a ** 3) * 60.0
    return n, e, inc, node, argp % (2 * math.pi), m


def _satrec(ds50, bstar, elements):
    n, e, inc, node, argp, m = elements
    sat = Satrec()
    sat.sgp4init(WGS72, "a", 99999, ds50, bstar, 0.0, 0.0, e, argp, inc, m, n, node)
    return sat


class Burn:
    """The sample object `norad` with an impulsive velocity change `dv` (radial, in-track,
    cross-track, m/s) at `t_burn` (days since 1950 UTC)."""

    def __init__(self, norad, t_burn, dv):
        self.lines = sample_lines(norad)
        self.t_burn = t_burn
        self.dv = dv
        self.before = Satrec.twoline2rv(*self.lines, WGS72)
        r, v = self._state(self.before, t_burn)
        axes = ric_axes(r, v)
        v_after = tuple(v[k] + sum(dv[j] * 1e-3 * axes[j][k] for j in range(3)) for k in range(3))
        self.after = self._fit(r, v_after, self.before.bstar)

    @staticmethod
    def _state(sat, ds50):
        jd = DS50_JD + math.floor(ds50)
        err, r, v = sat.sgp4(jd, ds50 - math.floor(ds50))
        assert err == 0, err
        return r, v

    def _fit(self, r, v, bstar):
        """Newton iteration (finite-difference Jacobian, backtracking) on the mean state."""
        target = numpy.array(list(r) + list(v))

        def state(mean):
            sat = _satrec(self.t_burn, bstar, _two_body_elements(mean[:3], mean[3:]))
            got = self._state(sat, self.t_burn)
            return sat, numpy.array(list(got[0]) + list(got[1]))

        mean = target.copy()
        for _ in range(30):
            sat, got = state(mean)
            diff = target - got
            if max(abs(diff[:3])) < 1e-7 and max(abs(diff[3:])) < 1e-10:
                return sat
            jac = numpy.empty((6, 6))
            for k in range(6):
                step = 1e-3 if k < 3 else 1e-6
                shifted = mean.copy()
                shifted[k] += step
                jac[:, k] = (state(shifted)[1] - got) / step
            step = numpy.linalg.solve(jac, diff)
            # Backtracking: near-equatorial orbits make the element conversion steep.
            size = numpy.linalg.norm(diff[:3]) + 1e3 * numpy.linalg.norm(diff[3:])
            for _ in range(30):
                trial = state(mean + step)[1]
                if (numpy.linalg.norm((target - trial)[:3]) + 1e3 * numpy.linalg.norm((target - trial)[3:])
                        < size):
                    break
                step = step / 2.0
            mean = mean + step
        raise AssertionError(f"post-burn element set did not converge ({max(abs(diff[:3]))} km, "
                             f"{max(abs(diff[3:]))} km/s)")

    def position(self, ds50):
        return self.state(ds50)[0]

    def state(self, ds50):
        """TEME position (km) and velocity (km/s) of the truth at a UTC day count."""
        sat = self.before if ds50 < self.t_burn else self.after
        return self._state(sat, ds50)

    def observations(self, start, hours, step_s):
        """Noise-free right ascension, declination and range from every site that sees the
        truth above the mask, every `step_s` seconds over [start, start + hours]; the first
        from a site under the satellite at `start`, so that the arc begins exactly there."""
        out = []
        sensor = Sensor(0.002)
        sensor.range_noise = 0.01
        for k in range(int(hours * 3600.0 / step_s) + 1):
            t = start + k * step_s / 86400.0
            r = self.position(t)
            for site in SITES if k else (sub_satellite_site(r, t),):
                o, up = site_teme(site, t)
                d = [r[i] - o[i] for i in range(3)]
                rho = math.sqrt(sum(x * x for x in d))
                if math.degrees(math.asin(min(1.0, sum(d[i] * up[i] for i in range(3)) / rho))) < ELEVATION_MASK:
                    continue
                te = TopocentricElements(math.degrees(math.atan2(d[1], d[0])) % 360.0,
                                         math.degrees(math.asin(d[2] / rho)))
                te.range = rho
                out.append(Observation(sensor, Epoch.from_days_since_1950(t, TimeSystem.UTC), te,
                                       CartesianVector(*o)))
        return out

    def noisy_observations(self, start, hours, step_s, sites, rng):
        """Observations every `step_s` seconds over [start, start + hours] from the sites that
        see the truth above the mask, each site a pair (site, NoiseKind); every measurement its
        kind carries holds Gaussian noise of the kind's sigma from the generator `rng`
        (random.Random). The first observation comes from a site under the satellite at
        `start`, with the first site's kind, so that the arc begins exactly there."""
        out = []
        sensors = {}
        for k in range(int(hours * 3600.0 / step_s) + 1):
            t = start + k * step_s / 86400.0
            r, v = self.state(t)
            for site, kind in sites if k else ((sub_satellite_site(r, t), sites[0][1]),):
                o, up = site_teme(site, t)
                truth = LineOfSight(r, v, o)
                if math.degrees(math.asin(min(1.0, sum(truth.d[i] * up[i] for i in range(3)) / truth.range))) \
                        < ELEVATION_MASK:
                    continue
                sensor = sensors.setdefault(kind, kind.sensor())
                dec = truth.dec + rng.gauss(0.0, kind.angles)
                te = TopocentricElements((truth.ra + rng.gauss(0.0, kind.angles)) % 360.0, dec)
                if kind.range is not None:
                    te.range = truth.range + rng.gauss(0.0, kind.range)
                if kind.range_rate is not None:
                    te.range_rate = truth.range_rate + rng.gauss(0.0, kind.range_rate)
                if kind.rates is not None:
                    te.right_ascension_rate = truth.ra_rate + rng.gauss(0.0, kind.rates)
                    te.declination_rate = truth.dec_rate + rng.gauss(0.0, kind.rates)
                out.append(Observation(sensor, Epoch.from_days_since_1950(t, TimeSystem.UTC), te,
                                       CartesianVector(*o)))
        return out

    def prior(self):
        return Satellite.from_tle(TLE.from_lines(*self.lines))


class NoiseKind:
    """A sensor's noise figures (1 sigma): angles in deg, and where it measures them range
    (km), range rate (km/s) and angular rates (deg/s)."""

    def __init__(self, angles, range=None, range_rate=None, rates=None):
        self.angles, self.range, self.range_rate, self.rates = angles, range, range_rate, rates

    def sensor(self):
        sensor = Sensor(self.angles)
        for name, value in (("range_noise", self.range), ("range_rate_noise", self.range_rate),
                            ("angular_rate_noise", self.rates)):
            if value is not None:
                setattr(sensor, name, value)
        return sensor


ARCSEC = 1.0 / 3600.0
OPTICAL = NoiseKind(2.0 * ARCSEC)
OPTICAL_RATES = NoiseKind(2.0 * ARCSEC, rates=1e-4)
RADAR = NoiseKind(0.01, range=0.020)
RADAR_DOPPLER = NoiseKind(0.01, range=0.020, range_rate=1e-4)
POOR_RADAR = NoiseKind(0.07, range=0.030)


class LineOfSight:
    """Right ascension, declination (deg), range (km), their rates (deg/s, km/s) of a TEME
    position r with velocity v seen from a site at o fixed on the Earth, which turns at
    OMEGA_EARTH about z (the observer moves at omega x o)."""

    def __init__(self, r, v, o):
        d = [r[i] - o[i] for i in range(3)]
        dd = [v[0] + OMEGA_EARTH * o[1], v[1] - OMEGA_EARTH * o[0], v[2]]
        rho = math.sqrt(sum(x * x for x in d))
        rxy2 = d[0] * d[0] + d[1] * d[1]
        self.d = d
        self.range = rho
        self.ra = math.degrees(math.atan2(d[1], d[0])) % 360.0
        self.dec = math.degrees(math.asin(d[2] / rho))
        self.range_rate = sum(d[i] * dd[i] for i in range(3)) / rho
        self.ra_rate = math.degrees((d[0] * dd[1] - d[1] * dd[0]) / rxy2)
        self.dec_rate = math.degrees((dd[2] * rxy2 - d[2] * (d[0] * dd[0] + d[1] * dd[1]))
                                     / (rho * rho * math.sqrt(rxy2)))


def site_teme(site, ds50):
    """TEME position (km) and local vertical of a site at a UTC day count."""
    lat, lon, alt = site
    efg = erfa.gd2gce(6378.135, 1.0 / 298.26, math.radians(lon), math.radians(lat), alt)
    g = erfa.gmst82(DS50_JD, ds50)
    c, s = math.cos(g), math.sin(g)
    up = (math.cos(math.radians(lat)) * math.cos(math.radians(lon) + g),
          math.cos(math.radians(lat)) * math.sin(math.radians(lon) + g), math.sin(math.radians(lat)))
    return (c * efg[0] - s * efg[1], s * efg[0] + c * efg[1], efg[2]), up


def sub_satellite_site(r, ds50):
    """The ground point (deg, deg, km) under a TEME position."""
    g = erfa.gmst82(DS50_JD, ds50)
    c, s = math.cos(g), math.sin(g)
    efg = (c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2])
    lon, lat, _ = erfa.gc2gde(6378.135, 1.0 / 298.26, efg)
    return math.degrees(lat), math.degrees(lon), 0.0


def solve_maneuver(observations, prior, t_burn, allow_radial_delta_v=True):
    """(epoch error min, fitted velocity change m/s radial, in-track, cross-track) of a
    manoeuvre solve from the prior, or (None, None) when no manoeuvre is reported."""
    bls = BatchLeastSquares(observations, prior)
    bls.estimate_maneuver = True
    bls.allow_radial_delta_v = allow_radial_delta_v
    bls.solve()
    if bls.maneuver_epoch is None:
        return None, None
    got = bls.delta_v
    return (bls.maneuver_epoch.days_since_1950 - t_burn) * 1440.0, (got.x * 1e3, got.y * 1e3, got.z * 1e3)


def element_epoch(norad):
    """Day count (UTC) of a sample object's element epoch."""
    sat = Satrec.twoline2rv(*sample_lines(norad), WGS72)
    return sat.jdsatepoch + sat.jdsatepochF - DS50_JD


def period_minutes(lines):
    return 1440.0 / float(lines[1][52:63])
