"""TLE fields whose digits follow an implied decimal point, read against python3-sgp4.

Eccentricity (line 2, columns 27-33) and the mantissas of the second derivative (line 1,
columns 45-52) and of B* (columns 54-61) are digits after an implied point. A blank among
or after them is refused with the field named: the digits alone would be another number
than the one python3-sgp4 reads off the columns ("000153 " is 1.53e-5 taken as digits,
1.53e-4 taken as columns). Every line both accept gives the same field values in both.
"""

import math
from pathlib import Path

import pytest
from sgp4.api import Satrec
from tle_cases import ISS, checksum

from orvantis._orvantis.elements import TLE

SAMPLE = Path(__file__).resolve().parents[2] / "examples" / "data" / "catalog.tle"
SGP4_VER = "/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE"
REV_PER_DAY = 1440.0 / (2.0 * math.pi)  # rev/day per rad/min


def with_field(pair, line, col, text):
    """ISS-like lines with `text` at column `col` (from 1) of line `line`, check digits renewed
    (blanks count 0, '-' counts 1)."""
    lines = [l[:68] for l in pair]
    l = lines[line - 1]
    lines[line - 1] = l[: col - 1] + text + l[col - 1 + len(text):]
    return tuple(l + checksum(l) for l in lines)


def assert_fields_match_sgp4(l1, l2):
    tle, sat = TLE.from_lines(l1, l2), Satrec.twoline2rv(l1, l2)
    where = f"{l1!r} {l2!r}"
    assert tle.norad_id == sat.satnum, where
    assert tle.eccentricity == sat.ecco, where  # both the nearest double to the decimal
    assert tle.b_star == pytest.approx(sat.bstar, rel=1e-15, abs=0.0), where
    assert tle.mean_motion_dot == pytest.approx(sat.ndot * REV_PER_DAY * 1440.0, rel=1e-14), where
    assert tle.mean_motion_dot_dot == pytest.approx(
        sat.nddot * REV_PER_DAY * 1440.0**2, rel=1e-14, abs=0.0), where
    for mine, theirs in ((tle.inclination, sat.inclo), (tle.raan, sat.nodeo),
                         (tle.argument_of_perigee, sat.argpo), (tle.mean_anomaly, sat.mo)):
        assert mine == pytest.approx(math.degrees(theirs), rel=1e-14, abs=1e-12), where
    assert tle.mean_motion == pytest.approx(sat.no_kozai * REV_PER_DAY, rel=1e-13), where
    epoch = sat.jdsatepoch + sat.jdsatepochF - 2433281.5  # days since 1950 January 0.0
    assert tle.epoch.days_since_1950 == pytest.approx(epoch, abs=2e-9), where


# (line, column, text, field named in the error)
SHIFTED = [
    (2, 27, "000153 ", "line 2 column 27-33 (eccentricity)"),
    (2, 27, "153    ", "line 2 column 27-33 (eccentricity)"),
    (2, 27, " 01530 ", "line 2 column 27-33 (eccentricity)"),
    (1, 45, " 1234 -3", "line 1 column 45-52 (second derivative)"),
    (1, 54, "-1160 -4", "line 1 column 54-61 (B*)"),
    (1, 54, " 116  -3", "line 1 column 54-61 (B*)"),
]


@pytest.mark.parametrize("line, col, text, field", SHIFTED, ids=[c[2] for c in SHIFTED])
def test_blank_after_implied_point_digits_is_refused(line, col, text, field):
    l1, l2 = with_field(ISS, line, col, text)
    with pytest.raises(ValueError) as info:
        TLE.from_lines(l1, l2)
    assert f"{field}: cannot read '{text}'" in str(info.value)
    # The layout is no mere slip of form: python3-sgp4 takes such a line (the check digit
    # holds) and gets another number than the digits alone.
    sat = Satrec.twoline2rv(l1, l2)
    digits = int(text.replace("-", " ").split()[0])
    if field.endswith("(eccentricity)"):
        assert sat.ecco != digits / 1e7
    elif field.endswith("(B*)"):
        assert abs(sat.bstar) != pytest.approx(digits / 1e5 * 10.0 ** int(text[6:]))
    else:
        assert sat.nddot * REV_PER_DAY * 1440.0**2 != pytest.approx(digits / 1e5 * 10.0 ** int(text[6:]))


# Layouts of the three fields that both readers take.
LAYOUTS = [
    (2, 27, "0006703"), (2, 27, "0000000"), (2, 27, "6877146"), (2, 27, "   1530"),
    (1, 54, " 12345-3"), (1, 54, "-12345-3"), (1, 54, "+12345-3"), (1, 54, " 00000+0"),
    (1, 54, " 00000-0"), (1, 54, "-11606-9"), (1, 54, " 54321 0"), (1, 54, "-10000 1"),
    (1, 45, " 12345-5"), (1, 45, "-12345-5"), (1, 45, "+12345-5"), (1, 45, " 00000-0"),
    (1, 45, " 12345 0"), (1, 45, "-99999-9"),
]


@pytest.mark.parametrize("line, col, text", LAYOUTS, ids=[f"{c[0]}-{c[1]}-{c[2]}" for c in LAYOUTS])
def test_accepted_layouts_read_as_sgp4_reads_them(line, col, text):
    assert_fields_match_sgp4(*with_field(ISS, line, col, text))


def test_sample_catalog_and_verification_sets_read_as_sgp4_reads_them():
    lines = [l.rstrip("\n") for l in SAMPLE.read_text().splitlines() if l.strip()]
    pairs = [(lines[k + 1], lines[k + 2]) for k in range(0, len(lines), 3)]
    assert len(pairs) > 1000 and all(p[0][0] == "1" and p[1][0] == "2" for p in pairs)
    ver = [l.rstrip("\n")[:69] for l in open(SGP4_VER) if not l.startswith("#")]
    # 33333 to 33335 are error-code sets whose check digits do not match.
    pairs += [(ver[k], ver[k + 1]) for k in range(0, len(ver) - 1, 2)
              if ver[k][2:7] not in ("33333", "33334", "33335")]
    for l1, l2 in pairs:
        assert_fields_match_sgp4(l1, l2)
