"""Spans of the ephemeris, grid, plot and report calls: epochs and steps that are not
finite are refused at once (ValueError naming the argument as the call names it), spans
that would need more epochs than a grid may hold are refused before anything is
allocated, and an end before start gives the single state at start, empty plot data and
reports of that one instant.

Oracles: python-sgp4 (states and separations at the start epoch), the closed form of a
satellite straight above a site (elevation near 90 deg), the refusal texts.
"""

import math
import os
import re

import pytest
from sgp4.api import Satrec

from orvantis._orvantis.bodies import Observatory
from orvantis._orvantis.events import CrossTagResult
from orvantis._orvantis.time import TimeSpan
from span_calls import CALLS, GRID_CALLS, ISS, ISS_EPOCH, MATE, constellation, epoch, satellite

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


def test_refused_requests_take_no_memory(run_py):
    """Every span call with an infinite end is refused naming its end argument, and every
    grid over 1e12 days (at the call's step: 1 minute, 30 s for the constellation access
    report, 10 minutes for the pair reports; far beyond the 1e7 epochs a grid may hold) is
    refused, at once; cross-tag detection, which never fails, finds no proximity there.
    The fresh interpreter's address space is capped 2 GiB above its size after a warm-up,
    so a grid that grew without bound ends in an allocation failure instead of filling the
    machine; the peak resident size may not grow by more than 32 MiB over all the
    refusals."""
    proc = run_py(
        f"""
        import re, resource, sys
        sys.path.insert(0, {os.path.dirname(__file__)!r})
        from orvantis._orvantis.events import CrossTagResult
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
                got = call(epoch(START), epoch(START + 1e12), MINUTE)
            except ValueError as e:
                assert re.search(LIMIT, str(e)), (name, e)
                print(name, "refused:", e)
                continue
            assert name.endswith("detect_cross_tags"), name
            assert int(got.result) == int(CrossTagResult.NoProximityFound), name
        print("growth", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
        """
    )
    lines = proc.stdout.splitlines()
    assert sum(" refused" in line for line in lines) == 2 * len(GRID_CALLS) - 1, proc.stdout
    growth = int(lines[-1].split()[1])
    assert growth < 32 * 1024, proc.stdout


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
