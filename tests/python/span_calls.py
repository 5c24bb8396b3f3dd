"""Every Python call that builds an ephemeris, a time grid, plot data or a report over a
span, as (name, call(start, end, step), the names the call gives its start, end and step
arguments); and every call that takes a distance, velocity or elevation threshold, a cone
half-angle or a minimum duration. Shared by test_request_spans.py and the memory check it
runs in a fresh interpreter.

The fixtures are the ISS element set of 2008-09-20 and a companion on a neighbouring plane
(node 0.05 deg further east), 4 to 6 km apart.
"""

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE, Ephemeris, TopocentricElements
from orvantis._orvantis.enums import ReferenceFrame, TimeSystem
from orvantis._orvantis.time import Epoch, TimeSpan

ISS = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
MATE = (
    "1 90002U 98067B   08264.51782528 -.00002182  00000-0 -11606-4 0  2928",
    "2 90002  51.6416 247.5127 0006703 130.5360 325.0288 15.72125391563534",
)
ISS_EPOCH = 21448.51782528


def epoch(days):
    return Epoch.from_days_since_1950(days, TimeSystem.UTC)


def satellite(lines=ISS):
    return Satellite.from_tle(TLE.from_lines(*lines))


def constellation():
    c = Constellation()
    c["iss"] = satellite()
    return c


SITE = Observatory(45.0, -75.0, 0.1)
MINUTE = TimeSpan.from_minutes(1)


def _fov(start, end, step):
    return Observatory(0.0, 0.0, 0.0).get_field_of_view_report(
        start, TopocentricElements(0.0, 0.0), 10.0, constellation(), ReferenceFrame.TEME
    )


# (name, call(start, end, step), (start name, end name, step name or None)); the field-of-view
# report takes one epoch, given as the start.
SPAN = ("start", "end", None)
GRID = ("start", "end", "step")
ACCESS = ("start", "end", "min_duration")
CALLS = [
    ("Satellite.get_ephemeris", lambda s, e, h: satellite().get_ephemeris(s, e, h),
     ("start_epoch", "end_epoch", "step")),
    ("Satellite.get_plot_data", lambda s, e, h: satellite().get_plot_data(s, e, h), GRID),
    ("Satellite.get_close_approach", lambda s, e, h: satellite().get_close_approach(satellite(MATE), s, e, 10.0),
     ("start_epoch", "end_epoch", None)),
    ("Satellite.get_proximity_report", lambda s, e, h: satellite().get_proximity_report(satellite(MATE), s, e, 10.0),
     ("start_epoch", "end_epoch", None)),
    ("Satellite.get_maneuver_event",
     lambda s, e, h: satellite().get_maneuver_event(satellite(MATE), s, e, 10.0, 0.0), SPAN),
    ("Satellite.get_observatory_access_report",
     lambda s, e, h: satellite().get_observatory_access_report([SITE], s, e, 10.0, h), ACCESS),
    ("Constellation.get_plot_data", lambda s, e, h: constellation().get_plot_data(s, e, h), GRID),
    ("Constellation.get_batch_ephemeris", lambda s, e, h: constellation().get_batch_ephemeris(s, e, h), GRID),
    ("Constellation.cache_ephemeris", lambda s, e, h: constellation().cache_ephemeris(s, e, h), GRID),
    ("Constellation.get_ephemeris", lambda s, e, h: constellation().get_ephemeris(s, e, h),
     ("start_epoch", "end_epoch", "step_size")),
    ("Constellation.get_ca_report_vs_one",
     lambda s, e, h: constellation().get_ca_report_vs_one(satellite(MATE), s, e, 10.0), SPAN),
    ("Constellation.get_ca_report_vs_many", lambda s, e, h: constellation().get_ca_report_vs_many(s, e, 10.0), SPAN),
    ("Constellation.get_proximity_report_vs_one",
     lambda s, e, h: constellation().get_proximity_report_vs_one(satellite(MATE), s, e, 10.0), SPAN),
    ("Constellation.get_proximity_report_vs_many",
     lambda s, e, h: constellation().get_proximity_report_vs_many(s, e, 10.0), SPAN),
    ("Constellation.get_horizon_access_report",
     lambda s, e, h: constellation().get_horizon_access_report(SITE, s, e, 10.0, h), ACCESS),
    ("Constellation.get_maneuver_events",
     lambda s, e, h: constellation().get_maneuver_events(constellation(), s, e, 10.0, 0.0), SPAN),
    ("Constellation.detect_cross_tags",
     lambda s, e, h: constellation().detect_cross_tags(satellite(MATE), [], s, e, None, None), SPAN),
    ("Observatory.get_field_of_view_report", _fov, ("epoch", None, None)),
]

# The calls whose work is a time grid over [start, end].
GRID_CALLS = [c for c in CALLS if c[2][1] is not None]

# The calls whose work is an ephemeris grid over [start, end], which must not be empty (the
# plot data and the batch grid step from start: start alone when end equals it).
EPHEMERIS_CALLS = [c for c in GRID_CALLS if not c[0].endswith(("get_plot_data", "get_batch_ephemeris"))]


def _ephemeris(start, end, lines=ISS):
    return satellite(lines).get_ephemeris(start, end, MINUTE)


def _site_ephemeris(at):
    return Ephemeris("SITE", None, SITE.get_state_at_epoch(at))


# (name, argument, call(start, end, value)): the argument named is given `value` (a TimeSpan
# for min_duration, else a float), the others ordinary values.
THRESHOLD_CALLS = [
    ("Satellite.get_close_approach", "distance_threshold",
     lambda s, e, v: satellite().get_close_approach(satellite(MATE), s, e, v)),
    ("Satellite.get_proximity_report", "distance_threshold",
     lambda s, e, v: satellite().get_proximity_report(satellite(MATE), s, e, v)),
    ("Satellite.get_maneuver_event", "distance_threshold",
     lambda s, e, v: satellite().get_maneuver_event(satellite(MATE), s, e, v, 0.0)),
    ("Satellite.get_maneuver_event", "velocity_threshold",
     lambda s, e, v: satellite().get_maneuver_event(satellite(MATE), s, e, 10.0, v)),
    ("Satellite.get_observatory_access_report", "min_el",
     lambda s, e, v: satellite().get_observatory_access_report([SITE], s, e, v, MINUTE)),
    ("Satellite.get_observatory_access_report", "min_duration",
     lambda s, e, v: satellite().get_observatory_access_report([SITE], s, e, 10.0, v)),
    ("Constellation.get_ca_report_vs_one", "distance_threshold",
     lambda s, e, v: constellation().get_ca_report_vs_one(satellite(MATE), s, e, v)),
    ("Constellation.get_ca_report_vs_many", "distance_threshold",
     lambda s, e, v: constellation().get_ca_report_vs_many(s, e, v)),
    ("Constellation.get_proximity_report_vs_one", "distance_threshold",
     lambda s, e, v: constellation().get_proximity_report_vs_one(satellite(MATE), s, e, v)),
    ("Constellation.get_proximity_report_vs_many", "distance_threshold",
     lambda s, e, v: constellation().get_proximity_report_vs_many(s, e, v)),
    ("Constellation.get_horizon_access_report", "min_el",
     lambda s, e, v: constellation().get_horizon_access_report(SITE, s, e, v, MINUTE)),
    ("Constellation.get_horizon_access_report", "min_duration",
     lambda s, e, v: constellation().get_horizon_access_report(SITE, s, e, 10.0, v)),
    ("Constellation.get_maneuver_events", "distance_threshold",
     lambda s, e, v: constellation().get_maneuver_events(constellation(), s, e, v, 0.0)),
    ("Constellation.get_maneuver_events", "velocity_threshold",
     lambda s, e, v: constellation().get_maneuver_events(constellation(), s, e, 10.0, v)),
    ("Constellation.detect_cross_tags", "proximity_threshold",
     lambda s, e, v: constellation().detect_cross_tags(satellite(MATE), [], s, e, v, None)),
    ("Observatory.get_field_of_view_report", "angular_threshold",
     lambda s, e, v: SITE.get_field_of_view_report(s, TopocentricElements(0.0, 0.0), v, constellation(),
                                                   ReferenceFrame.TEME)),
    ("Ephemeris.get_close_approach", "distance_threshold",
     lambda s, e, v: _ephemeris(s, e).get_close_approach(_ephemeris(s, e, MATE), v)),
    ("Ephemeris.get_horizon_accesses", "min_el",
     lambda s, e, v: _ephemeris(s, e).get_horizon_accesses(_site_ephemeris(s), v, MINUTE)),
    ("Ephemeris.get_horizon_accesses", "min_duration",
     lambda s, e, v: _ephemeris(s, e).get_horizon_accesses(_site_ephemeris(s), 10.0, v)),
]
