"""The main job as `make demo` runs it, on the shipped sample catalog."""

import os
import re
import subprocess
import sys

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "demo.py")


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
