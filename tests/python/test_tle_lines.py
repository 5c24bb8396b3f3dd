"""Reading TLE text into TLE records and writing it back.

What round-trips through `TLE.from_lines(l1, l2).lines`:
- line 1, columns 1-62: as read (catalogue number, alpha-5 included, classification,
  designator, epoch, first derivative, second derivative, B* or the XP terms), except that
  an exponent field with the exponent 0 is written with the sign "+" there (" 00000-0"
  comes back as " 00000+0", " 13519-0" as " 13519+0");
- line 1, columns 45-52 of a type 4 (XP) set: " 00000+0" (the record keeps no mean-motion
  derivatives of an XP set, whose columns 34-43 carry the AGOM);
- line 1, column 63: the ephemeris type ("0" where the line had a blank);
- line 1, columns 65-68 (element set number) and line 2, columns 64-68 (revolution number):
  not held by the record, written as 0 ("   0", "    0");
- line 2, columns 1-63: as read. The mean motion of a type 0 set goes Kozai -> Brouwer ->
  semi-major axis -> Brouwer -> Kozai and comes back to the same 8 decimals;
- column 69 of both lines: the check digit of the written line.
"""

import datetime
import random
import re

import pytest
from tle_cases import (
    ALPHA5,
    ALPHA5_NUMBER,
    B_STAR_SCALE,
    GEO,
    ISS,
    LOW_PERIGEE,
    as_brouwer_set,
    brouwer_mean_motion,
    checksum,
    read_exponent_field,
    with_checksum,
)

from orvantis._orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis._orvantis.enums import Classification, KeplerianType, ReferenceFrame, TimeSystem
from orvantis._orvantis.propagation import InertialPropagator
from orvantis._orvantis.time import Epoch

SGP4_VER = "/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE"
UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
MU_WGS72 = 398600.8  # km^3/s^2


def verification_sets():
    lines = [l.rstrip("\n")[:69] for l in open(SGP4_VER) if not l.startswith("#")]
    return [(lines[k], lines[k + 1]) for k in range(0, len(lines) - 1, 2)]


def loadable(pair):
    # 33333, 33334 and 33335 are error-code cases whose check digits do not match.
    return pair[0][2:7] not in ("33333", "33334", "33335")


def expected_lines(l1, l2):
    """The lines `lines` writes for a set read from l1, l2 (see the module text)."""
    def zero_exponent(field):
        return field[:6] + "+0" if field[7] == "0" else field

    kind = l1[62] if l1[62] != " " else "0"
    second = " 00000+0" if kind == "4" else zero_exponent(l1[44:52])
    body1 = l1[:44] + second + " " + zero_exponent(l1[53:61]) + " " + kind + "    0"
    body2 = l2[:63] + "    0"
    return body1 + checksum(body1), body2 + checksum(body2)


ROUND_TRIP_SETS = [p for p in verification_sets() if loadable(p)] + [
    ALPHA5,
    as_brouwer_set(ISS, 2),
    as_brouwer_set(LOW_PERIGEE, 4),
    as_brouwer_set(GEO, 4, agom=0.0123),
    (lambda l: (with_checksum(l[0][:44] + " 12345-5" + l[0][52:]), l[1]))(as_brouwer_set(GEO, 4)),
]


@pytest.mark.parametrize("pair", ROUND_TRIP_SETS, ids=lambda p: p[0][2:7] + "-" + p[0][62])
def test_lines_round_trip(pair):
    tle = TLE.from_lines(*pair)
    assert tle.lines == expected_lines(*pair)
    again = TLE.from_lines(*tle.lines)
    for attr in ("norad_id", "designator", "classification", "type", "semi_major_axis", "eccentricity",
                 "inclination", "raan", "argument_of_perigee", "mean_anomaly", "mean_motion", "b_star",
                 "b_term", "agom", "mean_motion_dot", "mean_motion_dot_dot"):
        assert getattr(again, attr) == getattr(tle, attr), attr
    assert again.epoch.days_since_1950 == tle.epoch.days_since_1950


def test_kozai_mean_motion_round_trips_to_the_last_decimal():
    """Kozai n of 8 decimals, any eccentricity and inclination: the written line carries the
    same digits (a change of one unit in the 8th decimal would show)."""
    rng = random.Random(7)
    for k in range(1500):
        n = rng.randrange(100_000_000, 1_700_000_000) / 1e8  # 1 to 17 rev/day
        e = rng.randrange(0, 9_000_000)
        i = rng.uniform(0.0, 180.0)
        l1 = with_checksum("1 00001U 00001A   06100.50000000  .00000000  00000-0  00000-0 0    1")
        l2 = with_checksum(f"2 00001 {i:8.4f}  10.0000 {e:07d}  20.0000  30.0000 {n:11.8f}    1")
        tle = TLE.from_lines(l1, l2)
        assert tle.lines[1][52:63] == l2[52:63], (l2, tle.lines[1])


@pytest.mark.parametrize("pair", [ISS, GEO, LOW_PERIGEE], ids=["iss", "geo", "low_perigee"])
def test_type0_holds_the_brouwer_axis_and_gives_back_the_kozai_mean_motion(pair):
    tle = TLE.from_lines(*pair)
    n_brouwer = brouwer_mean_motion(pair)  # the oracle's un-Kozai'd mean motion, rev/day
    w = n_brouwer * 2.0 * 3.141592653589793 / 86400.0
    assert tle.semi_major_axis == pytest.approx((MU_WGS72 / w**2) ** (1.0 / 3.0), rel=1e-12)
    assert tle.mean_motion == pytest.approx(float(pair[1][52:63]), rel=1e-13)


def test_brouwer_types_give_the_plain_mean_motion_of_the_axis():
    for pair in (as_brouwer_set(ISS, 2), as_brouwer_set(LOW_PERIGEE, 4)):
        tle = TLE.from_lines(*pair)
        n = float(pair[1][52:63])
        w = n * 2.0 * 3.141592653589793 / 86400.0
        assert tle.semi_major_axis == pytest.approx((MU_WGS72 / w**2) ** (1.0 / 3.0), rel=1e-12)
        assert tle.mean_motion == pytest.approx(n, rel=1e-13)


def test_force_terms_read_from_gp_lines():
    tle = TLE.from_lines(*ISS)
    b_star = -0.11606e-4
    assert tle.b_star == pytest.approx(b_star, rel=1e-15)
    assert tle.b_term == pytest.approx(b_star * B_STAR_SCALE, rel=1e-15)
    assert tle.agom == 0.0
    assert (tle.mean_motion_dot, tle.mean_motion_dot_dot) == (-0.00002182, 0.0)
    f = InertialPropagator.from_tle(tle).force_properties
    assert (f.srp_coefficient, f.drag_area, f.mass) == (0.0, 1.0, 1.0)
    assert f.drag_coefficient == b_star * B_STAR_SCALE
    assert f.srp_term == 0.0  # srp_area (write-only) is 1.0 x srp_coefficient 0.0
    second = TLE.from_lines(*LOW_PERIGEE)
    assert (second.mean_motion_dot, second.mean_motion_dot_dot) == (0.00766286, 0.10823e-4)


def test_force_terms_read_from_xp_lines():
    pair = as_brouwer_set(GEO, 4, agom=0.0123)
    tle = TLE.from_lines(*pair)
    b_term = read_exponent_field(pair[0][53:61])
    assert tle.b_term == b_term and tle.agom == 0.0123
    assert tle.b_star == pytest.approx(b_term / B_STAR_SCALE, rel=1e-15)
    f = InertialPropagator.from_tle(tle).force_properties
    assert (f.drag_coefficient, f.srp_coefficient, f.drag_area, f.mass) == (b_term, 0.0123, 1.0, 1.0)
    # The first-derivative columns carry the AGOM of an XP set: no derivatives are read.
    assert (tle.mean_motion_dot, tle.mean_motion_dot_dot) == (0.0, 0.0)


def test_identity_fields_of_two_line_sets():
    a, b = TLE.from_lines(*ISS), TLE.from_lines(*ISS)
    assert a.name is None and UUID4.match(a.id) and UUID4.match(b.id) and a.id != b.id
    assert (a.norad_id, a.designator, a.classification) == (25544, "98067A", Classification.Unclassified)
    assert TLE.from_lines(*ALPHA5).norad_id == ALPHA5_NUMBER
    assert a.epoch.time_system == TimeSystem.UTC
    # 2008 day 264.51782528 (day 1.0 is 1 January 00:00), days since 1949-12-31 00:00
    jan1 = (datetime.date(2008, 1, 1) - datetime.date(1949, 12, 31)).days
    assert a.epoch.days_since_1950 == pytest.approx(jan1 + 264.51782528 - 1.0, abs=1e-9)


@pytest.mark.parametrize(
    "name_line, name",
    [
        ("0 ISS (ZARYA)    ", "ISS (ZARYA)"),
        ("ISS (ZARYA)", "ISS (ZARYA)"),
        ("  ISS (ZARYA)\t", "ISS (ZARYA)"),
        ("0 0 X", "0 X"),
        ("   ", ""),
        ("0 ", ""),
        ("0", "0"),
        (" 0 X", "0 X"),
    ],
)
def test_three_line_names(name_line, name):
    tle = TLE.from_lines(name_line, *ISS)
    assert tle.name == name
    assert UUID4.match(tle.id)
    assert tle.lines == TLE.from_lines(*ISS).lines  # the name is never part of the lines


def test_three_line_errors_come_from_the_element_lines():
    with pytest.raises(ValueError, match="^Invalid KeplerianType value$"):
        TLE.from_lines("NAME", with_checksum(ISS[0][:62] + "6" + ISS[0][63:]), ISS[1])


@pytest.mark.parametrize(
    "letter, expected",
    [("U", Classification.Unclassified), ("C", Classification.Confidential), ("S", Classification.Secret)],
)
def test_classification_letters(letter, expected):
    l1 = with_checksum(ISS[0][:7] + letter + ISS[0][8:])
    tle = TLE.from_lines(l1, ISS[1])
    assert tle.classification == expected
    assert tle.lines[0][7] == letter


@pytest.mark.parametrize("letter", ["X", "u", " ", "1"])
def test_unknown_classification_letters_are_refused(letter):
    l1 = with_checksum(ISS[0][:7] + letter + ISS[0][8:])
    with pytest.raises(ValueError) as info:
        TLE.from_lines(l1, ISS[1])
    assert str(info.value) == f"Invalid TLE classification: {letter}"


@pytest.mark.parametrize("kind", ["6", "1", "3"])
def test_ephemeris_types_other_than_0_2_4(kind):
    l1 = with_checksum(ISS[0][:62] + kind + ISS[0][63:])
    with pytest.raises(ValueError) as info:
        TLE.from_lines(l1, ISS[1])
    if kind == "6":
        assert str(info.value) == "Invalid KeplerianType value"
    else:  # not a type the line format has: the library refuses the line itself
        assert "column 63" in str(info.value)


@pytest.mark.parametrize(
    "designator_columns, designator",
    [("98067A  ", "98067A"), ("85108AA ", "85108AA"), ("        ", ""), ("A1234567", "A1234567")],
)
def test_designators(designator_columns, designator):
    l1 = with_checksum(ISS[0][:9] + designator_columns + ISS[0][17:])
    tle = TLE.from_lines(l1, ISS[1])
    assert tle.designator == designator
    assert tle.lines[0][9:17] == designator_columns


@pytest.mark.parametrize(
    "l1, l2, fragment",
    [
        (ISS[0][:68] + "0", ISS[1], "check digit"),
        (ISS[1], ISS[0], "line 1 column 1"),
        (ISS[0], with_checksum("2 25545" + ISS[1][7:]), "satellite numbers differ"),
        (ISS[0][:60], ISS[1], "at least 68"),
        ("", ISS[1], "line 1"),
    ],
    ids=["check_digit", "swapped", "numbers_differ", "short", "empty"],
)
def test_unreadable_lines_raise_the_library_text(l1, l2, fragment):
    with pytest.raises(ValueError, match=fragment):
        TLE.from_lines(l1, l2)


def test_osculating_set_is_written_with_type_6_and_cannot_be_read_back():
    state = KeplerianState(
        Epoch.from_iso("2024-03-01T00:00:00", TimeSystem.UTC),
        KeplerianElements(7000.0, 0.001, 51.6, 10.0, 20.0, 30.0),
        ReferenceFrame.TEME,
        KeplerianType.Osculating,
    )
    tle = TLE.from_elements(state, norad_id=12345, designator="24001A")
    l1, l2 = tle.lines
    assert l1[62] == "6" and l1[2:7] == "12345" and l1[9:17] == "24001A  "
    assert l1[68] == checksum(l1) and l2[68] == checksum(l2)
    with pytest.raises(ValueError, match="^Invalid KeplerianType value$"):
        TLE.from_lines(l1, l2)
