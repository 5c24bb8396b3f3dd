"""Every Python call that builds an ephemeris, a time grid, plot data or a report over a
span, as (name, call(start, end, step), the names the call gives its start, end and step
arguments). Shared by test_request_spans.py and the memory check it runs in a fresh
interpreter.

The fixtures are the ISS element set of 2008-09-20 and a companion on a neighbouring plane
(node 0.05 deg further east), 4 to 6 km apart.
"""

from orvantis._orvantis.bodies import Constellation, Observatory, Satellite
from orvantis._orvantis.elements import TLE, TopocentricElements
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
