"""TLE text within the format's limits: the reader refuses a field out of its range with the
line, the columns and the field; a TLE whose fields two element lines cannot hold is refused
when it is made by `TLE.from_elements`, and `TLE.lines` refuses (never writes '*') for one
made elsewhere; whatever is written reads back. Parsed values are checked against
python3-sgp4's reader."""

import math

import pytest
from sgp4.api import Satrec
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

def kep_state(epoch="2024-03-01T00:00:00", a=7000.0, e=0.001, i=51.6, raan=10.0, argp=20.0, ma=30.0):
    return KeplerianState(
        Epoch.from_iso(epoch, TimeSystem.UTC),
        KeplerianElements(a, e, i, raan, argp, ma),
        ReferenceFrame.TEME,
        KeplerianType.MeanBrouwerGP,
    )


@pytest.mark.parametrize(
    "state, kwargs, field",
    [
        (kep_state(), dict(norad_id=340000), "satellite number"),
        (kep_state(), dict(norad_id=-1), "satellite number"),
        (kep_state(), dict(norad_id=2**31 - 1), "satellite number"),
        (kep_state(epoch="1956-12-31T12:00:00"), {}, "epoch"),
        (kep_state(epoch="2057-01-01T00:00:00"), {}, "epoch"),
        (kep_state(i=181.0), {}, "inclination"),
        (kep_state(i=-0.5), {}, "inclination"),
        (kep_state(a=1500.0), {}, "mean motion"),  # about 150 rev/day
        (kep_state(), dict(force_properties=ForceProperties(0.0, 1.0, 2.0e10, 1.0, 1.0, 0.0, 0.0)), "B*"),
        (kep_state(), dict(force_properties=ForceProperties(0.0, 1.0, 0.01, 1.0, 1.0, 1.0e10, 0.0)),
         "first derivative"),
        (kep_state(), dict(force_properties=ForceProperties(0.0, 1.0, 0.01, 1.0, 1.0, 0.0, -1.0e9)),
         "second derivative"),
        (kep_state(), dict(designator="98067é"), "designator"),
        (kep_state(), dict(designator="aéééé"), "designator"),  # cut at column 17 inside a character
    ],
)
def test_from_elements_refuses_what_the_lines_cannot_hold(state, kwargs, field):
    with pytest.raises(ValueError) as e:
        TLE.from_elements(state, **kwargs)
    assert field in str(e.value), str(e.value)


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
