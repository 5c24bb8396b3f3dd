"""The events submodule: the event and report classes, their constructors, attributes and
list copies."""

import math

import pytest

from orvantis._orvantis import elements as E
from orvantis._orvantis import events as V
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeSpan

ORDER = [
    "CandidateAnalysis", "CloseApproach", "CloseApproachReport", "CrossTagEvidence", "CrossTagReport",
    "CrossTagResult", "HorizonAccess", "HorizonAccessReport", "FieldOfViewCandidate", "FieldOfViewReport",
    "ManeuverEvent", "ManeuverReport", "ProximityEvent", "ProximityReport",
]
RECORDS = {
    "CloseApproach", "CloseApproachReport", "HorizonAccess", "HorizonAccessReport", "FieldOfViewCandidate",
    "FieldOfViewReport", "ManeuverEvent", "ManeuverReport", "ProximityEvent", "ProximityReport",
}


def epoch(days=26450.25):
    return Epoch.from_days_since_1950(days, TS.UTC)


def test_submodule_lists_its_classes_in_the_fixed_order():
    listed = list(V.__all__)
    assert RECORDS <= set(listed)
    assert listed == [name for name in ORDER if name in listed]


def test_import_by_dotted_path_in_a_fresh_interpreter(run_py):
    proc = run_py(
        """
        import orvantis._orvantis
        import orvantis._orvantis.events as ev
        import sys
        print(sys.modules['orvantis._orvantis.events'] is ev, ev.ProximityReport.__name__)
        """
    )
    assert proc.stdout.strip() == "True ProximityReport"


@pytest.mark.parametrize(
    "name",
    ["CloseApproach", "ProximityEvent", "ManeuverEvent", "HorizonAccess", "FieldOfViewCandidate",
     "HorizonAccessReport"],
)
def test_records_without_constructor(name):
    with pytest.raises(TypeError, match=rf"^cannot create 'orvantis\._orvantis\.events\.{name}' instances$"):
        getattr(V, name)()


REPORTS = [
    ("CloseApproachReport", (epoch(), epoch(26451.0), 25.0), "close_approaches",
     {"distance_threshold": 25.0}),
    ("ProximityReport", (epoch(), epoch(26451.0), 5.0), "events", {"distance_threshold": 5.0}),
    ("ManeuverReport", (epoch(), epoch(26451.0), 5.0, 0.5), "maneuvers",
     {"distance_threshold": 5.0, "velocity_threshold": 0.5}),
]


@pytest.mark.parametrize("name, args, list_name, numbers", REPORTS)
def test_reports_start_empty_and_keep_their_parameters(name, args, list_name, numbers):
    report = getattr(V, name)(*args)
    assert getattr(report, list_name) == []
    assert report.start.days_since_1950 == 26450.25
    assert report.end.days_since_1950 == 26451.0
    for attr, value in numbers.items():
        assert getattr(report, attr) == value
    # Keywords work too.
    keywords = dict(zip(["start", "end"] + list(numbers), args))
    assert getattr(getattr(V, name)(**keywords), list_name) == []


@pytest.mark.parametrize("name, args, list_name, numbers", REPORTS)
def test_report_lists_are_copies_and_replaced_whole(name, args, list_name, numbers):
    report = getattr(V, name)(*args)
    got = getattr(report, list_name)
    got.append("anything")
    assert getattr(report, list_name) == []
    setattr(report, list_name, [])
    setattr(report, list_name, ())
    assert getattr(report, list_name) == []
    with pytest.raises(TypeError) as info:
        setattr(report, list_name, [epoch()])
    assert str(info.value).startswith(f"argument '{list_name}'")
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(report, list_name)
    with pytest.raises(AttributeError):
        report.start = epoch()


@pytest.mark.parametrize(
    "args, name",
    [
        ((26450.0, epoch(), 1.0), "start"),
        ((epoch(), None, 1.0), "end"),
        ((epoch(), epoch(), "far"), "distance_threshold"),
    ],
)
def test_report_constructor_type_errors(args, name):
    with pytest.raises(TypeError) as info:
        V.CloseApproachReport(*args)
    assert str(info.value).startswith(f"argument '{name}'")


def test_maneuver_report_velocity_threshold_type_error():
    with pytest.raises(TypeError) as info:
        V.ManeuverReport(epoch(), epoch(), 1.0, None)
    assert str(info.value).startswith("argument 'velocity_threshold'")


def direction():
    return E.TopocentricElements(120.0, -15.0)


@pytest.mark.parametrize("frame", [RF.TEME, RF.J2000])
def test_field_of_view_report_in_teme_or_j2000(frame):
    report = V.FieldOfViewReport(epoch(), E.CartesianVector(1.0, 2.0, 3.0), direction(), 5.0, frame)
    assert report.reference_frame == frame
    assert report.fov_angle == 5.0
    assert (report.sensor_position.x, report.sensor_position.y, report.sensor_position.z) == (1.0, 2.0, 3.0)
    assert report.sensor_direction.right_ascension == 120.0
    assert report.sensor_direction.declination == -15.0
    assert report.candidates == []
    with pytest.raises(AttributeError):
        report.candidates = []


@pytest.mark.parametrize("frame", [RF.EFG, RF.ECR])
def test_field_of_view_report_refuses_earth_fixed_frames(frame):
    with pytest.raises(BaseException) as info:
        V.FieldOfViewReport(epoch(), E.CartesianVector(1.0, 2.0, 3.0), direction(), 5.0, frame)
    assert type(info.value).__name__ == "PanicException"
    assert str(info.value) == "FieldOfViewReport only supports J2000 and TEME reference frames."


def test_field_of_view_report_type_error_names_the_argument():
    with pytest.raises(TypeError) as info:
        V.FieldOfViewReport(epoch(), E.CartesianVector(1.0, 2.0, 3.0), E.CartesianVector(0, 0, 1), 5.0, RF.TEME)
    assert str(info.value).startswith("argument 'sensor_direction'")


def one_access():
    # A one-state satellite above a one-state site: one access over the (empty) span.
    site = E.CartesianState(epoch(), E.CartesianVector(6378.135, 0.0, 0.0), E.CartesianVector(0, 0, 0), RF.EFG)
    sat = E.CartesianState(epoch(), E.CartesianVector(6878.0, 150.0, 40.0), E.CartesianVector(0, 0, 0), RF.EFG)
    sensor = E.Ephemeris("SITE", None, site.to_frame(RF.TEME))
    (access,) = E.Ephemeris("SAT", None, sat.to_frame(RF.TEME)).get_horizon_accesses(
        sensor, 10.0, TimeSpan.from_minutes(1.0))
    return access


def test_horizon_access_start_and_end_are_replaceable_copies():
    access = one_access()
    replacement = E.HorizonState(epoch(26450.5), E.HorizonElements(10.0, 20.0))
    access.start = replacement
    replacement.elevation = 45.0
    got = access.start
    assert (got.azimuth, got.elevation) == (10.0, 20.0)
    assert got.epoch.days_since_1950 == 26450.5
    got.azimuth = 99.0
    assert access.start.azimuth == 10.0
    access.end = E.HorizonState(epoch(26450.6), E.HorizonElements(1.0, 2.0))
    assert access.end.elevation == 2.0
    assert access.start.elevation == 20.0


def test_horizon_access_ids_are_read_only_and_start_cannot_be_deleted():
    access = one_access()
    with pytest.raises(AttributeError):
        access.satellite_id = "OTHER"
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del access.start
    with pytest.raises(TypeError) as info:
        access.end = E.HorizonElements(1.0, 2.0)
    assert str(info.value).startswith("argument 'end'")
    assert access.satellite_id == "SAT"
