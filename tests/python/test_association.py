"""The Python side of residuals and association: the record classes (no constructor,
read-only attributes), Observation.get_residual and get_associations, the collection's
visibility, best association and association report, and the Satellite residual, RMS and
association queries with their errors.

Observations are aimed at a satellite state from python3-sgp4: seen from a point straight
below the satellite, a line of sight tilted by theta from it has the residual range
2 rho sin(theta / 2) (rho the satellite's distance), a closed form to check against."""
import math
import threading

import pytest
from sgp4.api import WGS72, Satrec

from orvantis._orvantis.bodies import Constellation, Satellite, Sensor
from orvantis._orvantis.elements import TLE, CartesianVector, TopocentricElements
from orvantis._orvantis.enums import AssociationConfidence
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import (
    CollectionAssociationReport,
    Observation,
    ObservationAssociation,
    ObservationCollection,
    ObservationResidual,
)
from orvantis._orvantis.time import Epoch

DS50_JD = 2433281.5
T = 27089.5 + 30.0 / 1440.0  # 2024-03-01 12:30 UTC


def with_check_digit(line):
    line = line.ljust(68)[:68]
    return line + str(sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line) % 10)


def lines(number, mean_anomaly=270.0):
    return (
        with_check_digit(f"1 {number:05d}U 24001A   24061.50000000  .00000000  00000-0  00000-0 0  999"),
        with_check_digit(f"2 {number:05d}  97.4000  45.0000 0010000  90.0000 {mean_anomaly:8.4f} 15.20000000 1000"),
    )


A = lines(70001)
B = lines(70003, 270.0 + 0.2)  # about 24 km ahead on the same track


def satellite(l):
    return Satellite.from_tle(TLE.from_lines(*l))


def state(l, t=T):
    err, r, v = Satrec.twoline2rv(*l, WGS72).sgp4(DS50_JD, t)
    assert err == 0
    return r, v


def unit(v):
    n = math.sqrt(sum(x * x for x in v))
    return tuple(x / n for x in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


class Aim:
    """Lines of sight from below satellite A at T, tilted in-track by a chord of x km."""

    def __init__(self):
        r, v = state(A)
        k = 6378.135 / math.sqrt(sum(x * x for x in r))
        self.site = tuple(x * k for x in r)
        self.rho = math.sqrt(sum((a - b) ** 2 for a, b in zip(r, self.site)))
        self.R = unit(tuple(a - b for a, b in zip(r, self.site)))
        self.I = unit(cross(cross(r, v), self.R))

    def obs(self, x, ident=None, claimed=None):
        theta = math.copysign(2.0 * math.asin(abs(x) / (2.0 * self.rho)), x)
        u = tuple(math.cos(theta) * a + math.sin(theta) * b for a, b in zip(self.R, self.I))
        ra, dec = math.degrees(math.atan2(u[1], u[0])), math.degrees(math.asin(u[2]))
        o = Observation(Sensor(0.001), Epoch.from_days_since_1950(T, TimeSystem.UTC),
                        TopocentricElements(ra, dec), CartesianVector(*self.site))
        if ident is not None:
            o.id = ident
        if claimed is not None:
            o.observed_satellite_id = claimed
        return o


@pytest.fixture(scope="module")
def aim():
    return Aim()


RESIDUAL_FIELDS = ["range", "time", "radial", "in_track", "cross_track", "velocity", "radial_velocity",
                   "in_track_velocity", "cross_track_velocity", "beta", "height", "angular_momentum"]


@pytest.mark.parametrize("cls", [ObservationResidual, ObservationAssociation, CollectionAssociationReport])
def test_records_cannot_be_constructed(cls):
    with pytest.raises(TypeError, match="cannot create"):
        cls()


def test_records_are_read_only(aim):
    o = aim.obs(2.0, "o1")
    r = o.get_residual(satellite(A))
    a = ObservationCollection([o]).get_association(satellite(A))
    c = Constellation()
    c.add("a", satellite(A))
    report = ObservationCollection([o]).get_association_report(c)
    for obj, names in ((r, RESIDUAL_FIELDS), (a, ["observation_id", "satellite_id", "residual", "confidence"]),
                       (report, ["associations", "orphan_observations", "moving_satellite_ids"])):
        for name in names:
            with pytest.raises(AttributeError):
                setattr(obj, name, getattr(obj, name))
            with pytest.raises(AttributeError):
                delattr(obj, name)


@pytest.mark.parametrize("x", [0.0, 0.3, 4.0, 40.0, 300.0])
def test_residual_matches_the_closed_form(aim, x):
    r = aim.obs(x).get_residual(satellite(A))
    assert r.range == pytest.approx(x, abs=1e-5)
    assert r.radial == pytest.approx(-aim.rho * (1.0 - math.cos(2.0 * math.asin(x / (2.0 * aim.rho)))), abs=1e-5)
    assert r.in_track == pytest.approx(aim.rho * math.sin(2.0 * math.asin(x / (2.0 * aim.rho))), abs=1e-5)
    assert r.cross_track == pytest.approx(0.0, abs=1e-5)
    assert (r.time, r.velocity, r.radial_velocity, r.in_track_velocity, r.cross_track_velocity) == (0, 0, 0, 0, 0)
    assert all(isinstance(getattr(r, f), float) for f in RESIDUAL_FIELDS)


def test_residual_follows_the_direction_not_the_measured_range(aim):
    o = aim.obs(0.0)
    sat = satellite(A)
    before = o.get_residual(sat).range
    o.range = 5000.0
    assert o.get_residual(sat).range == before
    o.range = None
    o.right_ascension = o.right_ascension + 0.01
    # 0.01 deg of right ascension at this declination, seen from rho km.
    expected = aim.rho * math.radians(0.01) * math.cos(math.radians(o.declination))
    assert o.get_residual(sat).range == pytest.approx(expected, rel=1e-3)


def test_residual_without_propagator_is_none(aim):
    assert aim.obs(0.0).get_residual(Satellite()) is None


# ---- grades: 5 / 50 / 500 km for one satellite, 1 / 10 / 100 km over a constellation ---------


@pytest.mark.parametrize("x, single, many", [
    (0.5, AssociationConfidence.High, AssociationConfidence.High),
    (3.0, AssociationConfidence.High, AssociationConfidence.Medium),
    (7.0, AssociationConfidence.Medium, AssociationConfidence.Medium),
    (30.0, AssociationConfidence.Medium, AssociationConfidence.Low),
    (150.0, AssociationConfidence.Low, None),
    (600.0, None, None),
])
def test_grades_of_one_satellite_and_of_a_constellation(aim, x, single, many):
    sat = satellite(A)
    o = aim.obs(x, "o1")
    # A second line of sight 520 km behind the satellite (no grade) widens the field of
    # view over it; a single one only sees 1 degree around itself.
    best = ObservationCollection([o, aim.obs(-520.0, "wide")]).get_association(sat)
    if single is None:
        assert best is None
    else:
        assert best.observation_id == "o1"
        assert best.confidence == single
        assert best.satellite_id == sat.id
        assert best.residual.range == pytest.approx(x, abs=1e-5)
    c = Constellation()
    c.add("member-key", sat)
    found = o.get_associations(c)
    if many is None:
        assert found == []
    else:
        assert [(a.satellite_id, a.observation_id) for a in found] == [("member-key", "o1")]
        assert found[0].confidence == many
        assert found[0].residual.range == pytest.approx(x, abs=1e-5)


def test_constellation_associations_skip_members_without_state(aim):
    c = Constellation()
    c.add("empty", Satellite())
    c.add("a", satellite(A))
    c.add("b", satellite(B))  # about 24 km from the line of sight: Low
    found = {a.satellite_id: a for a in aim.obs(0.0, "o").get_associations(c)}
    assert set(found) == {"a", "b"}
    assert found["a"].confidence == AssociationConfidence.High
    assert found["b"].confidence == AssociationConfidence.Low
    assert found["b"].residual.range == pytest.approx(24.0, abs=3.0)


def test_constellation_associations_from_many_threads(aim):
    c = Constellation()
    for i in range(20):
        c.add(f"k{i}", satellite(lines(70100 + i, 270.0 + 0.05 * i)))
    o = aim.obs(0.0, "o")
    expected = sorted((a.satellite_id, a.residual.range) for a in o.get_associations(c))
    assert len(expected) > 5
    results = []

    def work():
        for _ in range(5):
            results.append(sorted((a.satellite_id, a.residual.range) for a in o.get_associations(c)))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 20


# ---- collections ---------------------------------------------------------------------


def test_visibility_and_best_association(aim):
    col = ObservationCollection([aim.obs(2.0, "x"), aim.obs(0.5, "y"), aim.obs(1.0, "z")])
    assert col.get_visibility(satellite(A)) is True
    assert col.get_visibility(Satellite()) is False
    far = satellite(lines(70009, 200.0))  # 70 deg further on: below the horizon of this site
    assert col.get_visibility(far) is False
    assert col.get_association(far) is None
    best = col.get_association(satellite(A))
    assert best.observation_id == "y"


def test_association_report(aim):
    c = Constellation()
    c.add("a", satellite(A))
    c.add("b", satellite(B))
    c.add("nothing", Satellite())
    # "o1" on A and "o2" on B (24 km ahead) are High; "o3", 300 km behind A, is a Low
    # candidate of A only, which o1 has taken by then; "nothing" has no state.
    col = ObservationCollection([aim.obs(0.0, "o1"), aim.obs(24.0, "o2"), aim.obs(-300.0, "o3")])
    report = col.get_association_report(c)
    pairs = [(a.observation_id, a.satellite_id, a.confidence) for a in report.associations]
    assert pairs[0] == ("o1", "a", AssociationConfidence.High)
    assert ("o2", "b", AssociationConfidence.High) in pairs
    assert [o.id for o in report.orphan_observations] == ["o3"]
    assert report.moving_satellite_ids == []
    assert isinstance(report.orphan_observations[0], Observation)
    empty = ObservationCollection([aim.obs(0.0, "o1")]).get_association_report(Constellation())
    assert (empty.associations, [o.id for o in empty.orphan_observations], empty.moving_satellite_ids) == (
        [], ["o1"], [])


def test_report_medium_match_marks_the_satellite_as_moving(aim):
    c = Constellation()
    c.add("a", satellite(A))
    report = ObservationCollection([aim.obs(20.0, "o1"), aim.obs(-520.0, "wide")]).get_association_report(c)
    assert [(a.observation_id, a.satellite_id, a.confidence) for a in report.associations] == [
        ("o1", "a", AssociationConfidence.Medium)]
    assert report.moving_satellite_ids == ["a"]
    assert [o.id for o in report.orphan_observations] == ["wide"]


# ---- Satellite queries ---------------------------------------------------------------


def test_satellite_residuals_rms_and_associations(aim):
    sat = satellite(A)
    obs = [aim.obs(3.0), aim.obs(4.0)]
    assert [r.range for r in sat.get_residuals(obs)] == pytest.approx([3.0, 4.0], abs=1e-5)
    assert sat.get_rms(obs=obs) == pytest.approx(math.sqrt(12.5), abs=1e-5)
    cols = [ObservationCollection([aim.obs(1.0, "p")]), ObservationCollection([aim.obs(-520.0, "q")])]
    assert [a.observation_id for a in sat.get_associations(cols)] == ["p"]
    assert sat.get_associations([]) == []


@pytest.mark.parametrize("method", ["get_residuals", "get_rms"])
def test_satellite_without_residuals_raises(aim, method):
    with pytest.raises(ValueError, match="^No valid residuals computed$"):
        getattr(Satellite(), method)([aim.obs(0.0)])
    with pytest.raises(ValueError, match="^No valid residuals computed$"):
        getattr(satellite(A), method)([])
    with pytest.raises(TypeError, match="argument 'obs'"):
        getattr(satellite(A), method)([1, 2])
