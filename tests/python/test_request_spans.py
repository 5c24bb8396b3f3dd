"""Spans and thresholds of the ephemeris, grid, plot, search and report calls: epochs,
steps, thresholds and minimum durations that are not finite are refused at once
(ValueError naming the argument as the call names it), spans shorter than the epoch
tolerance are refused as empty, spans that would need more epochs than a grid may hold
(ten million, counted exactly) are refused before anything is allocated, cross-tag
detection refuses what its proximity report refuses, and an end before start gives the
single state at start, empty plot data and reports of that one instant.

Oracles: python-sgp4 (states and separations at the start epoch), the closed form of a
satellite straight above a site (elevation near 90 deg), the number of samples an access
report takes (a span over half its minimum duration), the refusal texts.
"""

import math
import os
import re

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Constellation, Observatory
from orvantis._orvantis.elements import Ephemeris
from orvantis._orvantis.events import CrossTagResult
from orvantis._orvantis.time import TimeSpan
from screening_fixtures import START_DS50, catalog_rows
from screening_fixtures import satellite as catalog_satellite
from span_calls import (CALLS, EPHEMERIS_CALLS, GRID_CALLS, ISS, ISS_EPOCH, MATE, SITE, THRESHOLD_CALLS,
                        constellation, epoch, satellite)

DS50_JD = 2433281.5
INF, NAN = math.inf, math.nan
START = ISS_EPOCH + 0.25
ONE_MINUTE = TimeSpan.from_minutes(1)


def sgp4_position(lines, days):
    """TEME position (km) by python-sgp4 at a UTC day count."""
    whole = math.floor(days)
    e, r, _ = Satrec.twoline2rv(*lines).sgp4(DS50_JD + whole, days - whole)
    assert e == 0
    return r


# ---------------------------------------------------------------- refused at once

# (argument role, value): the argument that is not finite; the others are ordinary. An
# infinite end, which once made grids grow without bound, is tried under a memory cap in
# test_refused_requests_take_no_memory.
BAD = [("start", NAN), ("end", -INF), ("end", NAN), ("step", NAN), ("step", INF)]


def bad_cases():
    for name, call, names in CALLS:
        for role, value in BAD:
            argument = names[("start", "end", "step").index(role)]
            if argument is not None:
                yield pytest.param(call, role, value, argument, id=f"{name}-{role}-{value}")


@pytest.mark.parametrize("call, role, value, argument", bad_cases())
def test_arguments_that_are_not_finite_are_refused_naming_them(call, role, value, argument):
    args = {"start": epoch(START), "end": epoch(START + 0.1), "step": ONE_MINUTE}
    args[role] = TimeSpan.from_days(value) if role == "step" else epoch(value)
    kind = "time span, got {} days" if role == "step" else "epoch, got {} days since 1950"
    with pytest.raises(ValueError, match="^" + re.escape(f"{argument} must be a finite {kind.format(value)}") + "$"):
        call(args["start"], args["end"], args["step"])


@pytest.mark.parametrize("call, argument, value",
                         [pytest.param(call, argument, value, id=f"{name}-{argument}-{value}")
                          for name, argument, call in THRESHOLD_CALLS for value in (NAN, INF, -INF)])
def test_thresholds_and_durations_that_are_not_finite_are_refused_naming_them(call, argument, value):
    """A NaN threshold once let every pair through (`maximum > threshold` is false) or
    none; an infinite minimum duration dropped every access."""
    if argument == "min_duration":
        given, text = TimeSpan.from_days(value), f"min_duration must be a finite time span, got {value} days"
    else:
        given, text = value, f"{argument} must be a finite number, got {value}"
    with pytest.raises(ValueError, match="^" + re.escape(text) + "$"):
        call(epoch(START), epoch(START + 0.1), given)


def test_a_nan_confidence_threshold_is_taken_as_given():
    # The comparison "threshold > confidence" is false for NaN: such a threshold accepts.
    c = constellation()
    verdict = c.detect_cross_tags(c["iss"], [], epoch(START), epoch(START + 0.1), None, NAN)
    assert int(verdict.result) == int(CrossTagResult.NoObservationsDuringProximity)


@pytest.mark.parametrize("call", [pytest.param(c[1], id=c[0]) for c in EPHEMERIS_CALLS])
def test_spans_shorter_than_the_epoch_tolerance_are_refused_as_empty(call):
    """end == start, one unit in the last place after it and 1e-11 day after it: one answer
    (the two shorter spans once failed on a grid step too small, or built an ephemeris of
    one state)."""
    text = f"Ephemeris span must not be empty: end equals start ({START!r} days since 1950)"
    for end in (START, math.nextafter(START, INF), START + 1e-11):
        with pytest.raises(ValueError, match="^" + re.escape(text) + "$"):
            call(epoch(START), epoch(end), ONE_MINUTE)


@pytest.mark.parametrize("days", [0.0, 1e12])
def test_cross_tag_detection_refuses_what_its_proximity_report_refuses(days):
    """A refused span is not a search that found nothing (NoProximityFound)."""
    start, end = epoch(START), epoch(START + days)
    with pytest.raises(ValueError) as refused:
        constellation().get_proximity_report_vs_one(satellite(MATE), start, end, 10.0)
    with pytest.raises(ValueError, match="^" + re.escape(str(refused.value)) + "$"):
        constellation().detect_cross_tags(satellite(MATE), [], start, end, None, None)


def test_refused_requests_take_no_memory(run_py):
    """Every span call with an infinite end is refused naming its end argument, and every
    grid over 1e12 days (at the call's step: 1 minute, 30 s for the constellation access
    report, 10 minutes for the pair reports and cross-tag detection; far beyond the 1e7
    epochs a grid may hold) is refused, at once.
    The fresh interpreter's address space is capped 2 GiB above its size after a warm-up,
    so a grid that grew without bound ends in an allocation failure instead of filling the
    machine; the peak resident size may not grow by more than 32 MiB over all the
    refusals."""
    proc = run_py(
        f"""
        import re, resource, sys
        sys.path.insert(0, {os.path.dirname(__file__)!r})
        from orvantis._orvantis.time import TimeSpan
        from span_calls import CALLS, GRID_CALLS, epoch

        START, MINUTE = {START!r}, TimeSpan.from_minutes(1)
        LIMIT = r"grid over [0-9.]+ days at a step of [0-9.]+ s would hold more than the 10000000 epochs one grid may "
        LIMIT += "hold$"
        for name, call, names in CALLS:  # pool threads, arenas and library tables are set up
            call(epoch(START), epoch(START + 0.05), MINUTE)

        def vm_kib(field):
            for line in open("/proc/self/status"):
                if line.startswith(field):
                    return int(line.split()[1])

        cap = (vm_kib("VmSize:") + 2 * 1024 * 1024) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        for name, call, names in GRID_CALLS:
            try:
                call(epoch(START), epoch(float("inf")), MINUTE)
            except ValueError as e:
                assert str(e) == names[1] + " must be a finite epoch, got inf days since 1950", (name, e)
                print(name, "refused")
            try:
                call(epoch(START), epoch(START + 1e12), MINUTE)
            except ValueError as e:
                assert re.search(LIMIT, str(e)), (name, e)
                print(name, "refused:", e)
        print("growth", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
        """
    )
    lines = proc.stdout.splitlines()
    assert sum(" refused" in line for line in lines) == 2 * len(GRID_CALLS), proc.stdout
    growth = int(lines[-1].split()[1])
    assert growth < 32 * 1024, proc.stdout


# ---------------------------------------------------------------- the grid limit

LIMIT_TEXT = "grid over [0-9.e+-]+ days at a step of {} s would hold more than the 10000000 epochs one grid may hold$"


def test_the_grid_limit_counts_epochs_exactly():
    """Ten million epochs pass, one more does not: at a 1-second step, the batch grid over
    9,999,999 s holds 10,000,000 (once refused through rounding), over 10,000,000 s one
    more; an ephemeris grid adds its end, so over 9,999,999.5 s it holds 10,000,001. (A
    grid at the limit is built only where it is cheap: the batch grid of no member.)"""
    second, start = TimeSpan.from_seconds(1), epoch(START)

    def after(seconds):
        return epoch(START + seconds / 86400)

    assert Constellation().get_batch_ephemeris(start, after(9_999_999), second) == {}
    refused = [
        ("Batch ephemeris", lambda: constellation().get_batch_ephemeris(start, after(10_000_000), second)),
        ("Ephemeris", lambda: satellite().get_ephemeris(start, after(10_000_000), second)),
        ("Ephemeris", lambda: satellite().get_ephemeris(start, after(9_999_999.5), second)),
    ]
    for what, call in refused:
        with pytest.raises(ValueError, match="^" + what + " " + LIMIT_TEXT.format(1)):
            call()


@pytest.mark.parametrize("min_duration", [TimeSpan.from_seconds(1e-3), TimeSpan.from_days(1e-9)])
def test_an_access_search_beyond_the_grid_limit_is_refused_before_it_starts(min_duration):
    """Ephemeris.get_horizon_accesses samples a one-day ephemeris every min_duration / 2:
    every 0.5 ms that is 1.7e8 samples, refused with the figures before the first one (it
    once ran for minutes holding the interpreter lock); a minute's minimum duration
    searches the same day."""
    sat = satellite().get_ephemeris(epoch(START), epoch(START + 1.0), TimeSpan.from_minutes(10))
    site = Ephemeris("SITE", None, SITE.get_state_at_epoch(epoch(START)))
    step = 0.5 * min_duration.in_days() * 86400.0
    with pytest.raises(ValueError, match="^Horizon access " + LIMIT_TEXT.format(re.escape(repr(step)))):
        sat.get_horizon_accesses(site, 10.0, min_duration)
    assert isinstance(sat.get_horizon_accesses(site, 10.0, ONE_MINUTE), list)


def test_the_access_reports_sample_every_half_minimum_duration():
    """The satellite's and the constellation's access reports sample the elevation every
    half minimum duration (at least a minute, at most ten): with a 4-minute minimum duration
    that is every 2 minutes, 14.4 million samples over 20,000 days, refused at once; over
    13,000 days (9.36 million) the search runs. The object, sample object 50589, decays some
    16 hours into the window, so a search that is not refused soon ends."""
    row = catalog_rows()[50589]
    start = START_DS50 + 17.0 + 19.0 / 24.0  # 2024-03-18 19:00 UTC
    four = TimeSpan.from_minutes(4)

    def satellite_report(days):
        return catalog_satellite(row).get_observatory_access_report([SITE], epoch(start), epoch(start + days), 0.0,
                                                                    four)

    def constellation_report(days):
        members = Constellation()
        members["50589"] = catalog_satellite(row)
        return members.get_horizon_access_report(SITE, epoch(start), epoch(start + days), 0.0, four)

    for report in (satellite_report, constellation_report):
        with pytest.raises(ValueError, match="^Ephemeris " + LIMIT_TEXT.format(120)):
            report(20_000.0)
        assert report(13_000.0) is not None  # searched, not refused


# ---------------------------------------------------------------- end before start


def test_ephemeris_with_end_before_start_is_the_state_at_start():
    eph = satellite().get_ephemeris(epoch(START), epoch(START - 0.5), ONE_MINUTE)
    assert eph.number_of_states == 1
    state = eph.get_state_at_epoch(epoch(START + 0.3))
    assert state.epoch.days_since_1950 == START
    got = (state.position.x, state.position.y, state.position.z)
    assert math.dist(got, sgp4_position(ISS, START)) < 1e-6
    members = constellation().get_ephemeris(epoch(START), epoch(START - 0.5), ONE_MINUTE)
    assert members["iss"].number_of_states == 1


def test_plot_data_with_end_before_start_is_empty():
    plot = constellation().get_plot_data(epoch(START), epoch(START - 0.5), ONE_MINUTE)
    assert list(plot) == ["iss"] and plot["iss"].epochs == [] and plot["iss"].altitudes == []
    assert satellite().get_plot_data(epoch(START), epoch(START - 0.5), ONE_MINUTE).radii == []


def test_satellite_reports_with_end_before_start_see_the_instant_at_start():
    """Both ephemerides hold the state at start: the proximity report is the separation
    then; no stationary point lies in a single instant, so no close approach; a site
    straight below the satellite sees it above 10 deg at that instant."""
    start, end = epoch(START), epoch(START - 0.5)
    d = math.dist(sgp4_position(ISS, START), sgp4_position(MATE, START))
    report = satellite().get_proximity_report(satellite(MATE), start, end, 100.0)
    assert (report.start.days_since_1950, report.end.days_since_1950) == (START, START - 0.5)
    [event] = report.events
    assert event.start_epoch.days_since_1950 == event.end_epoch.days_since_1950 == START
    assert event.minimum_distance == pytest.approx(d, abs=1e-6)
    assert event.maximum_distance == pytest.approx(d, abs=1e-6)
    assert satellite().get_proximity_report(satellite(MATE), start, end, 0.5 * d).events == []
    assert satellite().get_close_approach(satellite(MATE), start, end, 100.0) is None
    assert satellite().get_maneuver_event(satellite(MATE), start, end, 100.0, 0.0) is None

    sat = satellite()
    below = Observatory.from_cartesian_state(sat.get_state_at_epoch(start))
    below.altitude = 0.0
    far = Observatory(-below.latitude, below.longitude + 180.0, 0.0)
    access = sat.get_observatory_access_report([far, below], start, end, 10.0, ONE_MINUTE)
    [seen] = access.accesses
    assert seen.observatory_id == below.id
    assert seen.start.epoch.days_since_1950 == seen.end.epoch.days_since_1950 == START
    assert seen.start.elements.elevation > 89.0


def test_constellation_reports_with_end_before_start_see_the_instant_at_start():
    """Every constellation report over a reversed span is a report of the instant at start.
    The ISS and its companion are 4 to 6 km apart then, the threshold is 1 km and the site
    is far from both: the lists are empty, but for the target's twin among the members,
    0 km from it."""
    start, end = epoch(START), epoch(START - 0.5)

    def members():
        c = constellation()
        c["mate"] = satellite(MATE)
        return c

    c, later = members(), members()
    report = c.get_ca_report_vs_many(start, end, 1.0)
    assert (report.start.days_since_1950, report.end.days_since_1950) == (START, START - 0.5)
    assert report.close_approaches == []
    assert c.get_ca_report_vs_one(satellite(MATE), start, end, 1.0).close_approaches == []
    assert c.get_proximity_report_vs_many(start, end, 1.0).events == []
    far = Observatory(-85.0, 0.0, 0.0)
    assert c.get_horizon_access_report(far, start, end, 10.0, ONE_MINUTE).accesses == []
    assert c.get_maneuver_events(later, start, end, 1.0, 0.0).maneuvers == []
    events = c.get_proximity_report_vs_one(satellite(MATE), start, end, 1.0).events
    assert [(e.secondary_id, e.maximum_distance) for e in events] == [(c["mate"].id, 0.0)]
    # The twin is the cross-tag candidate; with no observation there is no vote.
    verdict = c.detect_cross_tags(satellite(MATE), [], start, end, 1.0, None)
    assert int(verdict.result) == int(CrossTagResult.NoObservationsDuringProximity)
