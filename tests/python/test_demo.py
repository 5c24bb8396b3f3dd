"""The main job as `make demo` runs it: on the shipped sample catalog, on catalogs made to
leave a section without work, and with bad options."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest
from tle_cases import checksum

import orvantis
from orvantis.elements import TLE, KeplerianElements, KeplerianState
from orvantis.enums import KeplerianType, ReferenceFrame, TimeSystem
from orvantis.time import Epoch

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "demo.py")
PACKAGE_DIR = str(Path(orvantis.__file__).resolve().parents[1])  # the directory holding orvantis/


def run_demo(*args, timeout=600):
    """The demo as a user runs it: Debian's interpreter, the built package on PYTHONPATH."""
    env = dict(os.environ, PYTHONPATH=PACKAGE_DIR)
    return subprocess.run(["/usr/bin/python3", DEMO, *args], capture_output=True, text=True, env=env,
                          timeout=timeout)


def test_demo_runs_every_step_on_the_sample_catalog():
    proc = subprocess.run([sys.executable, DEMO, "--hours", "6", "--passes-of", "3"],
                          capture_output=True, text=True, timeout=600)
    assert proc.returncode == 0, proc.stderr
    out = proc.stdout
    assert "2975 element sets" in out
    assert "close approaches under 10 km; the closest:" in out
    assert "passes above 10 deg" in out
    # Three different objects under three different labels (pieces of one break-up share a name).
    labels = re.findall(r"passes of (.+) over", out)
    assert len(labels) == 3 and len(set(labels)) == 3, labels
    assert "position difference over the week: max" in out


def test_demo_refuses_a_bad_threshold():
    proc = subprocess.run([sys.executable, DEMO, "--threshold", "-1"], capture_output=True, text=True, timeout=60)
    assert proc.returncode != 0 and "--threshold" in proc.stderr


def element_lines(iso, a, e, inclination, norad_id):
    """Two element lines (mean Kozai elements) written by the package's TLE writer."""
    state = KeplerianState(Epoch.from_iso(iso, TimeSystem.UTC),
                           KeplerianElements(a, e, inclination, 40.0, 80.0, 120.0),
                           ReferenceFrame.TEME, KeplerianType.MeanKozaiGP)
    return TLE.from_elements(state, norad_id=norad_id).lines


# Deep space only: two geostationary objects, a navigation one and a 12 h eccentric one whose
# perigee radius (8246 km) lies just above the demo's low-orbit bound (8000 km).
DEEP_SPACE = [
    ("2024-02-29T12:00:00", 42164.0, 0.0002, 0.05, 30001),
    ("2024-02-29T18:00:00", 42166.0, 0.0003, 0.10, 30002),
    ("2024-02-29T06:00:00", 26560.0, 0.0100, 55.0, 30003),
    ("2024-02-29T00:00:00", 26600.0, 0.6900, 63.4, 30004),
]
# The first week of 1957: the lowest-numbered low orbit (#2) is dated 1957-01-03, so a week
# of its history cannot reach back from its own epoch; #1 is a deep-space object.
EARLY_1957 = [
    ("1957-01-01T00:00:00", 42164.0, 0.0002, 0.05, 1),
    ("1957-01-03T00:00:00", 6978.0, 0.0010, 65.0, 2),
    ("1957-01-02T12:00:00", 7078.0, 0.0010, 51.0, 3),
]
ONE_OBJECT = [("2024-02-29T12:00:00", 6878.0, 0.0010, 51.6, 25544)]

SECTIONS = re.compile(r"^== (.+) ==$", re.M)


@pytest.mark.parametrize(
    "sets, start, expected",
    [
        (DEEP_SPACE, "2024-03-01T00:00:00", {
            "close approaches": ["screening 4 objects"],
            "passes": ["no low orbit (perigee radius under 8000 km) in the catalog to list passes for"],
            "best TLE": ["no low orbit in the catalog: fitting #30001, the lowest-numbered object",
                         "position difference over the week: max"],
        }),
        (EARLY_1957, "1957-01-03T00:00:00", {
            "close approaches": ["screening 3 objects"],
            "passes": ["passes of #2 over", "passes of #3 over"],
            "best TLE": ["element sets cannot be dated before 1957: the history ends at 1957-01-08T00:00:00.000",
                         "7 element sets of #2", "position difference over the week: max"],
        }),
        (ONE_OBJECT, "2024-03-01T00:00:00", {
            "close approaches": ["nothing to screen: a pair needs two objects, the catalog holds 1"],
            "passes": ["passes of #25544 over"],
            "best TLE": ["7 element sets of #25544", "position difference over the week: max"],
        }),
    ],
    ids=["deep-space-only", "early-1957", "one-object"],
)
def test_demo_runs_every_section_on_catalogs_the_reader_accepts(tmp_path, sets, start, expected):
    path = tmp_path / "catalog.tle"
    path.write_text("".join(f"{l1}\n{l2}\n" for l1, l2 in (element_lines(*s) for s in sets)))
    proc = run_demo("--catalog", str(path), "--start", start, "--hours", "2", timeout=300)
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""
    out = proc.stdout
    assert f"{len(sets)} element sets" in out
    pieces = SECTIONS.split(out)[1:]
    sections = dict(zip(pieces[::2], pieces[1::2]))
    assert list(sections) == ["close approaches", "passes", "best TLE"]
    for title, lines in expected.items():
        for line in lines:
            assert line in sections[title], (title, line, out)
    # The best TLE is printed as two lines that carry their own check digits.
    best = re.findall(r"^  ([12] .{67})$", sections["best TLE"], re.M)
    assert len(best) == 2 and all(line[68] == checksum(line) for line in best), best


@pytest.mark.parametrize(
    "args, option",
    [
        (["--start", "yesterday"], "--start"),  # the ISO reader would panic on it
        (["--start", "2024-03-01"], "--start"),  # no time of day
        (["--start", "2024-02-30T00:00:00"], "--start"),  # no such day (the reader would roll it over)
        (["--start", "2024-03-01T00:00:nan"], "--start"),
        (["--start", "1956-12-31T00:00:00"], "--start"),  # before the years element sets carry
        (["--site", "1,2"], "--site"),
        (["--site", "91,0,0"], "--site"),
        (["--site", "0,nan,0"], "--site"),
        (["--top", "-2"], "--top"),
        (["--passes-of", "-1"], "--passes-of"),
        (["--hours", "inf"], "--hours"),
        (["--hours", "0"], "--hours"),
        (["--threshold", "nan"], "--threshold"),
        (["--min-elevation", "91"], "--min-elevation"),
        (["--catalog", "/nonexistent/catalog.tle"], "--catalog"),
    ],
)
def test_demo_refuses_a_bad_option_before_any_work(args, option):
    proc = run_demo(*args, timeout=120)
    assert proc.returncode == 2, (proc.stdout, proc.stderr)
    assert proc.stdout == ""  # nothing was started: no thread line, no screening
    assert "Traceback" not in proc.stderr and "Exception" not in proc.stderr
    assert proc.stderr.startswith("usage:")
    assert proc.stderr.rstrip("\n").splitlines()[-1].startswith(f"demo.py: error: argument {option}: ")


def test_demo_reports_a_catalog_the_reader_refuses_in_one_line(tmp_path):
    l1, l2 = element_lines(*ONE_OBJECT[0])
    path = tmp_path / "bad.tle"
    path.write_text(f"{l1[:68]}{(int(l1[68]) + 1) % 10}\n{l2}\n")  # a wrong check digit
    proc = run_demo("--catalog", str(path), "--hours", "1")
    assert proc.returncode == 2 and proc.stdout == ""
    last = proc.stderr.rstrip("\n").splitlines()[-1]
    assert last.startswith(f"demo.py: error: argument --catalog: Invalid TLE in {path} at line 1:"), proc.stderr
    assert "check digit" in last and "Traceback" not in proc.stderr
