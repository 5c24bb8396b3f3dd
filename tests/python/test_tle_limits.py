"""TLE text within the format's limits: the reader refuses a field out of its range with the
line, the columns and the field; `TLE.from_elements` takes an element set as it is, also one
whose fields two element lines cannot hold, and it propagates as python3-sgp4 does; `TLE.lines`
refuses such a set with the field named (never writes '*' or a value that reads back as
another); whatever is written reads back. Parsed values are checked against python3-sgp4's
reader."""

import math

import pytest
from sgp4.api import WGS72, Satrec
from tle_cases import ISS, with_checksum

from orvantis._orvantis.bodies import Satellite
from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis._orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.propagation import ForceProperties
from orvantis._orvantis.time import Epoch

DEG = 180.0 / math.pi
REV_PER_DAY = 1440.0 / (2.0 * math.pi)


def iss_with(line, col, text):
    """The ISS lines with `text` written over line `line` from column `col` (from 1) and
    fresh check digits."""
    lines = [ISS[0][:68], ISS[1][:68]]
    s = lines[line - 1]
    lines[line - 1] = s[: col - 1] + text + s[col - 1 + len(text) :]
    return with_checksum(lines[0]), with_checksum(lines[1])


@pytest.mark.parametrize(
    "line, col, text, field",
    [
        (2, 9, " 1915784", "line 2 column 9-16 (inclination)"),
        (2, 9, "1000.000", "line 2 column 9-16 (inclination)"),
        (2, 9, "180.0001", "line 2 column 9-16 (inclination)"),
        (2, 9, "-51.6416", "line 2 column 9-16 (inclination)"),
        (2, 18, "8714.321", "line 2 column 18-25 (right ascension of the node)"),
        (2, 18, "360.0001", "line 2 column 18-25 (right ascension of the node)"),
        (2, 35, "-30.5360", "line 2 column 35-42 (argument of perigee)"),
        (2, 44, "725.0288", "line 2 column 44-51 (mean anomaly)"),
        (2, 53, "151.5      ", "line 2 column 53-63 (mean motion)"),
        (2, 53, " 0.00000000", "line 2 column 53-63 (mean motion)"),
        (2, 53, "-15.7212539", "line 2 column 53-63 (mean motion)"),
        (1, 19, "57000.50000000", "line 1 column 19-32 (epoch)"),
        (1, 19, "24000.75000000", "line 1 column 19-32 (epoch)"),
        (1, 19, "23366.00000000", "line 1 column 19-32 (epoch)"),
    ],
)
def test_reader_refuses_fields_out_of_range(line, col, text, field):
    lines = iss_with(line, col, text)
    with pytest.raises(ValueError) as e:
        TLE.from_lines(*lines)
    assert field in str(e.value) and "is outside" in str(e.value), str(e.value)


@pytest.mark.parametrize(
    "line, col, text",
    [
        (2, 9, "180.0000"),
        (2, 9, "  0.0000"),
        (2, 18, "360.0000"),
        (2, 35, "  0.0000"),
        (2, 44, "360.0000"),
        (2, 53, "99.99999999"),
        (2, 53, " 1.00000000"),
        (1, 19, "57001.00000000"),
        (1, 19, "56366.99999999"),
        (1, 19, "23365.99999999"),
        (1, 19, "24366.50000000"),
    ],
)
def test_field_limits_read_as_the_oracle_reads_them_and_write_back(line, col, text):
    lines = iss_with(line, col, text)
    tle = TLE.from_lines(*lines)
    sat = Satrec.twoline2rv(*lines)
    assert tle.inclination == pytest.approx(sat.inclo * DEG, abs=1e-12)
    assert tle.raan == pytest.approx(sat.nodeo * DEG, abs=1e-12)
    assert tle.argument_of_perigee == pytest.approx(sat.argpo * DEG, abs=1e-12)
    assert tle.mean_anomaly == pytest.approx(sat.mo * DEG, abs=1e-12)
    assert tle.mean_motion == pytest.approx(sat.no_kozai * REV_PER_DAY, rel=1e-10)
    assert tle.epoch.days_since_1950 == pytest.approx(sat.jdsatepoch - 2433281.5 + sat.jdsatepochF, abs=1e-8)
    written = tle.lines
    assert "*" not in written[0] + written[1]
    back = TLE.from_lines(*written)
    for name in ("inclination", "eccentricity", "mean_motion"):
        assert getattr(back, name) == pytest.approx(getattr(tle, name), rel=1e-9, abs=1e-12), name
    for name in ("raan", "argument_of_perigee", "mean_anomaly"):
        assert getattr(back, name) % 360.0 == pytest.approx(getattr(tle, name) % 360.0, abs=1e-12), name
    assert back.epoch.days_since_1950 == pytest.approx(tle.epoch.days_since_1950, abs=1e-8)



@pytest.mark.parametrize(
    "text, value", [("1234567890", 1234567890.0), ("-999999999", -999999999.0), ("-1.2345678", -1.2345678)]
)
def test_first_derivative_beyond_the_published_form_writes_back(text, value):
    # Any decimal the ten columns hold is read (python3-sgp4 takes only " .NNNNNNNN"), and
    # the lines written hold it again.
    tle = TLE.from_lines(*iss_with(1, 34, text))
    assert tle.mean_motion_dot == value
    assert tle.lines[0][33:43] == text
    assert TLE.from_lines(*tle.lines).lines == tle.lines

def kep_state(epoch="2024-03-01T00:00:00", a=7000.0, e=0.001, i=51.6, raan=10.0, argp=20.0, ma=30.0,
              kind=KeplerianType.MeanBrouwerGP):
    return KeplerianState(
        Epoch.from_iso(epoch, TimeSystem.UTC),
        KeplerianElements(a, e, i, raan, argp, ma),
        ReferenceFrame.TEME,
        kind,
    )


def sgp4_oracle(tle):
    """python3-sgp4 (WGS-72, AFSPC mode) initialised with the TLE's type 0 elements."""
    sat = Satrec()
    sat.sgp4init(WGS72, "a", 0, tle.epoch.days_since_1950, tle.b_star, 0.0, 0.0, tle.eccentricity,
                 tle.argument_of_perigee / DEG, tle.inclination / DEG, tle.mean_anomaly / DEG,
                 tle.mean_motion / REV_PER_DAY, tle.raan / DEG)
    return sat


def kozai_state(**kwargs):
    return kep_state(kind=KeplerianType.MeanKozaiGP, **kwargs)


@pytest.mark.parametrize(
    "state, kwargs, field",
    [
        (kozai_state(), dict(norad_id=340000), "satellite number 340000"),
        (kozai_state(), dict(norad_id=-1), "satellite number -1"),
        (kozai_state(), dict(norad_id=2**31 - 1), "satellite number 2147483647"),
        (kozai_state(epoch="1953-06-01T00:00:00"), {}, "epoch"),
        (kozai_state(epoch="2057-01-01T00:00:00"), {}, "epoch"),
        (kozai_state(i=181.0), {}, "inclination 181"),
        (kozai_state(i=-0.5), {}, "inclination -0.5"),
        (kozai_state(a=1500.0), {}, "mean motion"),  # about 150 rev/day, inside the Earth
        (kozai_state(), dict(force_properties=ForceProperties(0.0, 1.0, 2.0e10, 1.0, 1.0, 0.0, 0.0)), "B*"),
        (kozai_state(), dict(force_properties=ForceProperties(0.0, 1.0, 0.01, 1.0, 1.0, 1.0e10, 0.0)),
         "first derivative"),
        (kozai_state(), dict(force_properties=ForceProperties(0.0, 1.0, 0.01, 1.0, 1.0, 0.0, -1.0e9)),
         "second derivative"),
    ],
)
def test_from_elements_takes_what_the_lines_cannot_hold_and_lines_refuse_it(state, kwargs, field):
    tle = TLE.from_elements(state, **kwargs)
    assert tle.norad_id == kwargs.get("norad_id", 99999)
    assert tle.epoch.days_since_1950 == state.epoch.days_since_1950
    assert tle.inclination == state.inclination
    # It propagates as SGP4 does, or fails where SGP4 fails (the decayed orbit at once, the
    # huge B* within hours).
    oracle = sgp4_oracle(tle)
    for minutes in (0.0, 30.0, 720.0):
        epoch = Epoch.from_days_since_1950(tle.epoch.days_since_1950 + minutes / 1440.0, TimeSystem.UTC)
        # the oracle at the time the engine propagates to, from the same two day counts
        code, r, v = oracle.sgp4_tsince((epoch.days_since_1950 - tle.epoch.days_since_1950) * 1440.0)
        if code != 0:
            with pytest.raises(ValueError, match="SGP4"):
                tle.get_state_at_epoch(epoch)
            continue
        s = tle.get_state_at_epoch(epoch)
        pos, vel = s.position, s.velocity
        assert math.dist((pos.x, pos.y, pos.z), r) <= 1e-6, (field, minutes)
        assert math.dist((vel.x, vel.y, vel.z), v) <= 1e-9, (field, minutes)
    # Lines are refused with the field named, never written as other values.
    with pytest.raises(ValueError) as e:
        tle.lines
    assert field in str(e.value) and "does not fit" in str(e.value), str(e.value)


@pytest.mark.parametrize(
    "epoch, norad_id",
    [
        ("1957-01-01T00:00:00", 0),
        ("2056-12-31T23:59:59", 339999),
        ("2024-03-01T00:00:00", 100000),
    ],
)
def test_from_elements_at_the_limits_writes_lines_the_oracle_reads(epoch, norad_id):
    state = kep_state(epoch=epoch, i=180.0, raan=-10.0, argp=725.0, ma=359.99999)
    tle = TLE.from_elements(state, norad_id=norad_id)
    l1, l2 = tle.lines
    assert "*" not in l1 + l2
    sat = Satrec.twoline2rv(l1, l2)
    assert sat.satnum == norad_id
    assert sat.jdsatepoch - 2433281.5 + sat.jdsatepochF == pytest.approx(state.epoch.days_since_1950, abs=1e-8)
    assert sat.inclo * DEG == pytest.approx(180.0, abs=1e-12)
    assert sat.nodeo * DEG == pytest.approx(350.0, abs=1e-12)
    assert sat.argpo * DEG == pytest.approx(5.0, abs=1e-12)
    assert sat.mo * DEG == pytest.approx(0.0, abs=1e-12)  # 359.99999 rounds to 360.0000, written 0
    back = TLE.from_lines(l1, l2)
    assert back.norad_id == norad_id and back.lines == (l1, l2)


def test_lines_of_a_set_made_elsewhere_are_refused_rather_than_written_with_stars():
    sat = Satellite()
    sat.norad_id = 400000
    sat.keplerian_state = kep_state()
    tle = sat.to_tle()
    with pytest.raises(ValueError) as e:
        tle.lines
    assert "satellite number" in str(e.value) and "*" not in str(e.value)
