"""TLECatalog: reading 2-line and 3-line TLE files, lookups and plot data.

Oracles: python-sgp4 (Satrec.twoline2rv) parses the same element lines for the numbers a
catalog entry must carry, and propagates them; Python's own UTF-8 decoder decides which
bytes are readable text; ERFA (gmst82, gc2gde) and a Kepler-equation solution give the
plot-data positions.
"""

import math
import os
import re
import sys
from pathlib import Path

import numpy as np
import pytest
from sgp4.api import Satrec

from orvantis._orvantis import catalogs, elements, enums, time

DATA = Path(__file__).resolve().parents[1] / "data" / "catalogs"
FIXTURE = DATA / "groups_3line.tle"
DS50_JD = 2433281.5
UUID = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def fixture_groups():
    """(name line, line 1, line 2) of every group of the 3-line fixture."""
    lines = FIXTURE.read_text().split("\n")[:-1]
    return [tuple(lines[i : i + 3]) for i in range(0, len(lines), 3)]


GROUPS = fixture_groups()
# The name each name line of the fixture gives: "0 " dropped, blanks trimmed, an empty or
# blank line an empty (not absent) name, a lone "0" kept.
EXPECTED_NAMES = ["ISS (ZARYA)", "STARLINK-1007", "", "", "COSMOS 2251 DEB", "0"]


def checksum(line):
    return sum(int(c) if c.isdigit() else 1 if c == "-" else 0 for c in line[:68]) % 10


def with_checksum(line68):
    return line68[:68] + str(checksum(line68))


def write(tmp_path, data, name="cat.tle"):
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


def join(lines, end=b"\n", final=True):
    data = end.join(l.encode() if isinstance(l, str) else l for l in lines)
    return data + end if final else data


def by_norad(catalog):
    out = {}
    for key in catalog.keys():
        tle = catalog[key]
        out[tle.norad_id] = tle
    return out


def assert_matches_oracle(tle, line_1, line_2):
    sat = Satrec.twoline2rv(line_1, line_2)
    assert tle.norad_id == sat.satnum
    assert tle.classification == {"U": enums.Classification.Unclassified,
                                  "C": enums.Classification.Confidential,
                                  "S": enums.Classification.Secret}[sat.classification]
    assert tle.designator == sat.intldesg
    assert tle.type == enums.KeplerianType.MeanKozaiGP
    assert tle.epoch.days_since_1950 == pytest.approx(sat.jdsatepoch + sat.jdsatepochF - DS50_JD, abs=1e-8)
    assert tle.inclination == pytest.approx(math.degrees(sat.inclo), abs=1e-10)
    assert tle.raan == pytest.approx(math.degrees(sat.nodeo), abs=1e-10)
    assert tle.eccentricity == pytest.approx(sat.ecco, abs=1e-12)
    assert tle.argument_of_perigee == pytest.approx(math.degrees(sat.argpo), abs=1e-10)
    assert tle.mean_anomaly == pytest.approx(math.degrees(sat.mo), abs=1e-10)
    assert tle.mean_motion == pytest.approx(sat.no_kozai * 1440.0 / (2.0 * math.pi), rel=1e-10)
    assert tle.b_star == pytest.approx(sat.bstar, rel=1e-12, abs=1e-18)
    assert tle.mean_motion_dot == pytest.approx(sat.ndot * 1440.0**2 / (2.0 * math.pi), rel=1e-9, abs=1e-15)
    # The entry is loaded into SGP4: its state half a day after epoch agrees with python-sgp4.
    jd = sat.jdsatepoch + sat.jdsatepochF + 0.5
    err, r, _ = sat.sgp4(jd, 0.0)
    assert err == 0
    state = tle.get_state_at_epoch(time.Epoch.from_days_since_1950(jd - DS50_JD, enums.TimeSystem.UTC))
    p = state.position
    assert math.dist((p.x, p.y, p.z), r) < 1e-3  # km


# ---- layouts and line ends ---------------------------------------------------------------

LAYOUTS = {
    "3-line": lambda groups: [line for group in groups for line in group],
    "2-line": lambda groups: [line for group in groups for line in group[1:]],
}
LINE_ENDS = {
    "LF": lambda lines: join(lines),
    "CRLF": lambda lines: join(lines, b"\r\n"),
    "LF, no final newline": lambda lines: join(lines, final=False),
    "CRLF, no final newline": lambda lines: join(lines, b"\r\n", final=False),
    "CR": lambda lines: join(lines, b"\r"),
    "CR, no final newline": lambda lines: join(lines, b"\r", final=False),
    "LF, CRLF and CR mixed": lambda lines: b"".join(
        l.encode() + (b"\r", b"\n", b"\r\n")[i % 3] for i, l in enumerate(lines)),
    "byte-order mark": lambda lines: b"\xef\xbb\xbf" + join(lines),
}


@pytest.mark.parametrize("line_end", LINE_ENDS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_file_layouts_and_line_ends_load_every_group(tmp_path, layout, line_end):
    path = write(tmp_path, LINE_ENDS[line_end](LAYOUTS[layout](GROUPS)))
    catalog = catalogs.TLECatalog.from_tle_file(path)
    assert catalog.name == path
    assert catalog.count == len(GROUPS)
    entries = by_norad(catalog)
    assert len(entries) == len(GROUPS)
    for (name_line, line_1, line_2), expected_name in zip(GROUPS, EXPECTED_NAMES):
        tle = entries[Satrec.twoline2rv(line_1, line_2).satnum]
        assert_matches_oracle(tle, line_1, line_2)
        assert tle.name == (expected_name if layout == "3-line" else None)


def test_alpha5_numbers_are_read_and_found():
    catalog = catalogs.TLECatalog.from_tle_file(str(FIXTURE))
    assert catalog.get_by_norad_id(100001).designator == "23001B"  # A0001
    assert catalog.get_by_norad_id(339999).designator == "22105C"  # Z9999
    assert catalog.get_by_norad_id(1) is None


@pytest.mark.parametrize(
    "name_line, name",
    [
        ("0 ISS (ZARYA)", "ISS (ZARYA)"),
        ("0 ISS (ZARYA)   ", "ISS (ZARYA)"),
        ("   STARLINK-1007  ", "STARLINK-1007"),
        ("ISS (ZARYA)", "ISS (ZARYA)"),
        ("", ""),
        ("     ", ""),
        ("0", "0"),
        ("0 ", ""),
        ("00 X", "00 X"),
        ("\tTAB\t", "TAB"),
        ("ØRSTED ✓", "ØRSTED ✓"),
    ],
)
def test_name_lines(tmp_path, name_line, name):
    _, line_1, line_2 = GROUPS[0]
    catalog = catalogs.TLECatalog.from_tle_file(write(tmp_path, join([name_line, line_1, line_2], b"\r\n")))
    (tle,) = [catalog[k] for k in catalog.keys()]
    assert tle.name == name


def test_every_group_is_its_own_entry_under_a_fresh_id(tmp_path):
    # The same satellite twice, and two 2-line groups: four entries, four UUID keys.
    _, line_1, line_2 = GROUPS[0]
    path = write(tmp_path, join([line_1, line_2] * 4))
    catalog = catalogs.TLECatalog.from_tle_file(path)
    keys = catalog.keys()
    assert catalog.count == 4 and len(set(keys)) == 4
    assert all(UUID.match(k) for k in keys)
    assert all(catalog[k].id == k for k in keys)
    assert {catalog[k].norad_id for k in keys} == {25544}


# ---- failures ----------------------------------------------------------------------------

L1 = [g[1] for g in GROUPS]
L2 = [g[2] for g in GROUPS]


@pytest.mark.parametrize(
    "lines, final",
    [
        ([], True),  # empty file
        ([L1[0]], True),  # one line
        ([L1[0]], False),
        ([L1[0], "", L2[0]], True),  # empty second line
        ([L1[0], "X" + L2[0][1:]], True),  # second line begins with neither 1 nor 2
        (["NAME", " " + L1[0], L2[0]], True),  # a blank before the line number
    ],
    ids=["empty", "one line", "one line, no newline", "empty second line", "second line X", "indented"],
)
def test_unrecognised_layout_fails_with_the_bare_format_text(tmp_path, lines, final):
    path = write(tmp_path, join(lines, final=final))
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(path)
    assert str(e.value) == f"Invalid TLE format in {path}"


@pytest.mark.parametrize(
    "lines, first, have, group",
    [
        ([L1[0], L2[0], L1[1], L2[1], L1[2]], 5, 1, 2),  # 2-line file of five lines
        (list(GROUPS[0]) + list(GROUPS[1][:2]), 4, 2, 3),  # 3-line file missing its last line
    ],
    ids=["2-line, five lines", "3-line, eight lines"],
)
def test_incomplete_last_group_fails_naming_its_first_line(tmp_path, lines, first, have, group):
    path = write(tmp_path, join(lines))
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(path)
    assert str(e.value) == (
        f"Invalid TLE format in {path}: the last group, from line {first}, has {have} of {group} lines"
    )


@pytest.mark.parametrize(
    "lines, count",
    [([L1[0], L2[0], "", "  "], 1), (list(GROUPS[0]) + [""], 1)],
    ids=["2-line, trailing blank lines", "3-line, trailing blank line"],
)
def test_blank_lines_after_the_last_group_are_ignored(tmp_path, lines, count):
    path = write(tmp_path, join(lines))
    assert catalogs.TLECatalog.from_tle_file(path).count == count


def corrupt(line, column, char):
    """The line with `char` at 1-based `column` and the check digit made right again."""
    return with_checksum(line[: column - 1] + char + line[column:68])


BAD_GROUP_CASES = [
    # (description, element lines, where the 2-line file fails, where the same lines with a
    #  name line before each pair fail, a piece of the reader's text)
    ("check digit", [L1[0], L2[0], L1[1], L2[1][:68] + str((checksum(L2[1]) + 1) % 10)],
     "line 4", "line 6", "line 2 column 69 (check digit)"),
    ("classification letter", [L1[0], L2[0], corrupt(L1[1], 8, "X"), L2[1]],
     "line 3", "line 5", "Invalid TLE classification: X"),
    ("ephemeris type 6", [corrupt(L1[0], 63, "6"), L2[0]], "line 1", "line 2", "Invalid KeplerianType value"),
    ("unreadable inclination", [L1[0], L2[0], L1[1], corrupt(L2[1], 10, "x")],
     "line 4", "line 6", "(inclination): cannot read"),
    ("line cut short", [L1[0], L2[0], L1[1][:40], L2[1]], "line 3", "line 5", "line 1 has 40 characters"),
    ("line 2 where line 1 belongs", [L1[0], L2[0], L2[1], L2[1]],
     "line 3", "line 5", "line 1 column 1 (line number)"),
    ("satellite numbers differ", [L1[0], L2[0], L1[1], L2[0]], "lines 3-4", "lines 4-6", "satellite numbers differ"),
]


@pytest.mark.parametrize("what, pairs, at_2, at_3, text", BAD_GROUP_CASES, ids=[c[0] for c in BAD_GROUP_CASES])
@pytest.mark.parametrize("layout", ["2-line", "3-line"])
def test_malformed_group_fails_naming_its_line(tmp_path, what, pairs, at_2, at_3, text, layout):
    lines, at = pairs, at_2
    if layout == "3-line":
        lines = [x for i in range(0, len(pairs), 2) for x in (f"SAT {i}", *pairs[i : i + 2])]
        at = at_3
    path = write(tmp_path, join(lines))
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(path)
    assert str(e.value).startswith(f"Invalid TLE in {path} at {at}: ")
    assert text in str(e.value)


# Bytes placed in the name line of the second group (file line 4): readable exactly when
# Python's strict UTF-8 decoder accepts them and they hold no NUL.
UTF8_CASES = [
    b"\xc3\xa9",  # e acute
    b"\xf0\x9f\x9b\xb0",  # satellite emoji, 4 bytes
    b"\xef\xbf\xbd",  # replacement character itself
    b"\xff",
    b"\x80",  # lone continuation byte
    b"\xc0\xaf",  # overlong "/"
    b"\xe0\x80\xaf",  # overlong, 3 bytes
    b"\xed\xa0\x80",  # surrogate half
    b"\xf4\x90\x80\x80",  # above U+10FFFF
    b"\xe2\x82",  # sequence cut short before the line end
    b"\xe2\x82\xac",  # euro sign
    b"SAT\x00ONE",  # NUL: would cut the line short as C text
]


@pytest.mark.parametrize("bad", UTF8_CASES, ids=[c.hex() for c in UTF8_CASES])
def test_a_line_that_cannot_be_read_fails_naming_it(tmp_path, bad):
    g0, g1 = GROUPS[0], GROUPS[1]
    lines = [g0[0], g0[1], g0[2], b"NAME " + bad, g1[1], g1[2]]
    path = write(tmp_path, join(lines, b"\r\n"))
    try:
        readable = "\x00" not in bad.decode("utf-8")
    except UnicodeDecodeError:
        readable = False
    if readable:
        catalog = catalogs.TLECatalog.from_tle_file(path)
        assert catalog.get_by_norad_id(44713).name == "NAME " + bad.decode("utf-8")
        return
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(path)
    message = str(e.value)
    assert message.startswith(f"Unable to read {path} at line 4: ")
    if b"\x00" in bad:
        assert message.endswith(f"holds a NUL character at column {5 + bad.index(0) + 1}")
    else:
        line = b"NAME " + bad
        start = _first_bad_byte(line)
        assert message.endswith(f"not valid UTF-8 text (byte 0x{line[start]:02X} at column {start + 1})")


def _first_bad_byte(data):
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as e:
        return e.start
    raise AssertionError("decodes")


def test_unreadable_line_in_the_last_group_is_not_dropped(tmp_path):
    # A cut-off final line (a multi-byte character split by truncation) must not shrink the
    # catalog silently: the read fails on it.
    data = join(LAYOUTS["3-line"](GROUPS[:2]))[:-1] + b"\xe2"
    path = write(tmp_path, data)
    with pytest.raises(ValueError, match=r"at line 6: not valid UTF-8 text"):
        catalogs.TLECatalog.from_tle_file(path)


def test_missing_file_and_directory(tmp_path):
    missing = str(tmp_path / "nope.tle")
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(missing)
    assert str(e.value) == f"Unable to open file: {os.strerror(2)} (os error 2)"
    # A NUL would cut the path short (to an existing file here): refused instead.
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(str(FIXTURE) + "\0.bak")
    assert str(e.value) == "Unable to open file: file name contained an unexpected NUL byte"
    # A directory opens but cannot be read: its first line is named.
    with pytest.raises(ValueError) as e:
        catalogs.TLECatalog.from_tle_file(str(tmp_path))
    assert str(e.value) == f"Unable to read {tmp_path} at line 1: {os.strerror(21)} (os error 21)"


@pytest.mark.parametrize(
    "name, end",
    [
        ("N" * 8191, b"\r\n"),  # CR last in the first 8192-byte read, LF first in the next
        ("N" * 8191, b"\r"),  # CR alone last in the first read
        ("N" * 8192, b"\n"),  # LF first in the second read
        ("N" * 8191 + "\u00e9", b"\r\n"),  # a 2-byte character split between reads
        ("N" * 8190 + "\U0001f6f0", b"\n"),  # a 4-byte character split between reads
    ],
    ids=["CR|LF", "CR|", "|LF", "2-byte split", "4-byte split"],
)
def test_lines_split_between_reads_come_back_whole(tmp_path, name, end):
    _, line_1, line_2 = GROUPS[1]
    lines = [name, line_1, line_2]
    for i in range(300):  # some 50 kB more: many further reads
        lines += [f"SAT {i:04d}", line_1, line_2]
    catalog = catalogs.TLECatalog.from_tle_file(write(tmp_path, join(lines, end)))
    assert catalog.count == 301
    assert sorted(catalog[k].name for k in catalog.keys()) == sorted([name] + [f"SAT {i:04d}" for i in range(300)])


# ---- the catalog as a collection ---------------------------------------------------------


@pytest.fixture
def tles():
    return [elements.TLE.from_lines(*g) for g in GROUPS]


def test_new_catalog_and_name():
    catalog = catalogs.TLECatalog()
    assert catalog.name is None and catalog.count == 0 and catalog.keys() == []
    catalog.name = "mine"
    assert catalog.name == "mine"
    with pytest.raises(TypeError, match="^argument 'name': "):
        catalog.name = None
    with pytest.raises(TypeError, match="^argument 'name': "):
        catalog.name = 3
    assert catalog.name == "mine"
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del catalog.name
    with pytest.raises(AttributeError):
        catalog.count = 3


def test_add_get_remove_clear(tles):
    catalog = catalogs.TLECatalog()
    catalog.name = "kept"
    for tle in tles:
        catalog.add(tle)
    catalog.add(tles[0])  # the same TLE again replaces its entry
    assert catalog.count == len(tles)
    assert sorted(catalog.keys()) == sorted(t.id for t in tles)
    got = catalog.get(tles[2].id)
    assert got is not tles[2] and got.id == tles[2].id and got.lines == tles[2].lines
    assert catalog.get("absent") is None
    catalog.remove("absent")
    catalog.remove(tles[2].id)
    assert catalog.count == len(tles) - 1 and catalog.get(tles[2].id) is None
    catalog.clear()
    assert catalog.count == 0 and catalog.keys() == [] and catalog.name == "kept"


def test_item_access(tles):
    catalog = catalogs.TLECatalog()
    catalog.add(tles[0])
    assert catalog[tles[0].id].norad_id == 25544
    with pytest.raises(KeyError) as e:
        catalog["no-such-id"]
    assert e.value.args == ("Invalid key: no-such-id",)
    with pytest.raises(TypeError, match="^argument 'satellite_id': "):
        catalog[1]
    # Neither length nor item assignment.
    with pytest.raises(TypeError):
        len(catalog)
    with pytest.raises(TypeError):
        catalog["x"] = tles[0]


def test_get_by_norad_id_and_argument_types(tles):
    catalog = catalogs.TLECatalog()
    for tle in tles:
        catalog.add(tle)
    assert catalog.get_by_norad_id(43013).name == "0"
    assert catalog.get_by_norad_id(99999) is None
    with pytest.raises(OverflowError):
        catalog.get_by_norad_id(2**31)
    with pytest.raises(TypeError, match="^argument 'norad_id': "):
        catalog.get_by_norad_id("25544")
    with pytest.raises(TypeError, match="^argument 'tle': "):
        catalog.add("not a tle")
    with pytest.raises(TypeError, match="^argument 'satellite_id': "):
        catalog.get(None)
    with pytest.raises(TypeError, match="^argument 'file_path': "):
        catalogs.TLECatalog.from_tle_file(Path(FIXTURE))


def test_entries_outlive_the_catalog_and_share_the_key():
    catalog = catalogs.TLECatalog.from_tle_file(str(FIXTURE))
    tle = catalog.get_by_norad_id(25544)
    epoch = tle.epoch
    before = tle.get_state_at_epoch(epoch).position
    del catalog
    after = tle.get_state_at_epoch(epoch).position
    assert (before.x, before.y, before.z) == (after.x, after.y, after.z)


# ---- plot data ---------------------------------------------------------------------------


def kepler_position(tle):
    """TEME position (km) of the mean elements taken as a two-body orbit."""
    a, e = tle.semi_major_axis, tle.eccentricity
    m = math.radians(tle.mean_anomaly)
    big_e = m if e < 0.8 else math.pi
    for _ in range(100):
        big_e -= (big_e - e * math.sin(big_e) - m) / (1 - e * math.cos(big_e))
    x = a * (math.cos(big_e) - e)
    y = a * math.sqrt(1 - e * e) * math.sin(big_e)
    w, node, i = (math.radians(v) for v in (tle.argument_of_perigee, tle.raan, tle.inclination))
    rot = lambda ang, axis: np.array(
        [[1, 0, 0], [0, math.cos(ang), -math.sin(ang)], [0, math.sin(ang), math.cos(ang)]]
        if axis == "x"
        else [[math.cos(ang), -math.sin(ang), 0], [math.sin(ang), math.cos(ang), 0], [0, 0, 1]]
    )
    return rot(node, "z") @ rot(i, "x") @ rot(w, "z") @ np.array([x, y, 0.0])


def test_plot_data_one_sample_per_entry_against_oracles():
    erfa = pytest.importorskip("erfa")
    catalog = catalogs.TLECatalog.from_tle_file(str(FIXTURE))
    plot = catalog.get_plot_data()
    assert plot.satellite_id == str(FIXTURE)
    columns = [plot.epochs, plot.latitudes, plot.longitudes, plot.altitudes, plot.semi_major_axes,
               plot.eccentricities, plot.inclinations, plot.raans, plot.radii, plot.apogee_radii,
               plot.perigee_radii]
    assert all(len(c) == len(GROUPS) for c in columns)
    tles = {catalog[k].epoch.to_iso(): catalog[k] for k in catalog.keys()}
    assert sorted(plot.epochs) == sorted(tles)  # every entry once; epochs are distinct here
    for k, iso in enumerate(plot.epochs):
        tle = tles[iso]
        a, e = tle.semi_major_axis, tle.eccentricity
        assert (plot.semi_major_axes[k], plot.eccentricities[k]) == (a, e)
        assert (plot.inclinations[k], plot.raans[k]) == (tle.inclination, tle.raan)
        assert plot.apogee_radii[k] == pytest.approx(a * (1 + e), rel=1e-15)
        assert plot.perigee_radii[k] == pytest.approx(a * (1 - e), rel=1e-15)
        r_teme = kepler_position(tle)
        assert plot.radii[k] == pytest.approx(np.linalg.norm(r_teme), rel=1e-9)
        # Geodetic point: TEME rotated by the Greenwich mean sidereal angle (UT1 taken as
        # UTC), then WGS-72 geodetic coordinates.
        gmst = erfa.gmst82(DS50_JD, tle.epoch.days_since_1950)
        c, s = math.cos(gmst), math.sin(gmst)
        r_efg = np.array([c * r_teme[0] + s * r_teme[1], -s * r_teme[0] + c * r_teme[1], r_teme[2]])
        lon, lat, height = erfa.gc2gde(6378.135, 1 / 298.26, r_efg)
        assert plot.latitudes[k] == pytest.approx(math.degrees(lat), abs=1e-6)
        dlon = (plot.longitudes[k] - math.degrees(lon) + 180.0) % 360.0 - 180.0
        assert abs(dlon) < 1e-6
        assert plot.altitudes[k] == pytest.approx(height, abs=1e-4)


def test_plot_data_names_and_empty_catalog(tles):
    catalog = catalogs.TLECatalog()
    plot = catalog.get_plot_data()
    assert plot.satellite_id == "TLE Catalog" and plot.epochs == [] and plot.radii == []
    catalog.add(tles[0])
    catalog.name = "history"
    plot = catalog.get_plot_data()
    assert plot.satellite_id == "history"
    assert plot.epochs == [tles[0].epoch.to_iso()]


# ---- the submodule -----------------------------------------------------------------------


def test_catalogs_submodule():
    assert catalogs.__all__ == ["TLECatalog"]
    assert sys.modules["orvantis._orvantis.catalogs"] is catalogs
    assert catalogs.TLECatalog.from_tle_file.__text_signature__ == "(file_path)"
    assert catalogs.TLECatalog.get_by_norad_id.__text_signature__ == "($self, norad_id)"
