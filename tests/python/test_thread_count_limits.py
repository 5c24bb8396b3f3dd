"""Thread counts past the pool's maximum (1024) are reduced to it, at once and without
holding the interpreter for long; environment values that are not plain positive
integers are ignored as if unset. Each case runs in a fresh interpreter (the pool is
process-wide) with a time limit, since the faults guarded against hang."""
import os
import subprocess
import sys
import textwrap

import pytest

MAX_THREADS = 1024
CPUS = min(len(os.sched_getaffinity(0)), MAX_THREADS)


def run(code, env=None):
    full_env = dict(os.environ)
    full_env.pop("RAYON_NUM_THREADS", None)
    full_env.pop("RAYON_RS_NUM_CPUS", None)
    full_env.update(env or {})
    proc = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)], env=full_env, capture_output=True, text=True, timeout=60
    )
    assert proc.returncode == 0, proc.stderr[-2000:]
    return proc.stdout.split()


# After building the pool, a parallel operation still runs: a batch of two TLEs is
# propagated on the pool.
USE_POOL = """
import orvantis._orvantis as m
l1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927"
l2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"
tles = [m.elements.TLE.from_lines(l1, l2) for _ in range(2)]
rows = m.elements.TLE.propagate_batch(tles, [tles[0].epoch])
print(len(rows))
"""


@pytest.mark.parametrize("count", [2**31, 2**32, 2**32 + 3, 2**63, 2**64 - 1, MAX_THREADS + 1])
def test_counts_above_the_maximum_are_reduced(count):
    out = run(f"import orvantis._orvantis as m\nm.set_thread_count({count})\nprint(m.get_thread_count())" + USE_POOL)
    assert out == [str(MAX_THREADS), "2"]


def test_count_past_a_machine_word_is_refused_without_building_the_pool():
    out = run(
        """
        import orvantis._orvantis as m
        try:
            m.set_thread_count(2**64)
        except OverflowError:
            print("overflow")
        print(m.get_thread_count())
        """
    )
    assert out == ["overflow", str(CPUS)]


@pytest.mark.parametrize(
    "value, expected",
    [
        (" -3", 3),  # not plain: falls through to RAYON_RS_NUM_CPUS
        ("-3", 3),
        ("+4", 3),
        (" 4", 3),
        ("4 ", 3),
        ("4x", 3),
        ("0x10", 3),
        ("1e3", 3),
        ("٣", 3),  # a non-ASCII digit
        ("", 3),
        ("5", 5),  # plain: used
        ("99999999999999999999999999", MAX_THREADS),  # plain, past the maximum: reduced
    ],
)
def test_environment_counts(value, expected):
    out = run("import orvantis._orvantis as m\nprint(m.get_thread_count())" + USE_POOL,
              env={"RAYON_NUM_THREADS": value, "RAYON_RS_NUM_CPUS": "3"})
    assert out == [str(expected), "2"]


@pytest.mark.parametrize("value", [" -3", "-1", "18446744073709551613", "three"])
def test_fallback_variable_is_checked_alike(value):
    out = run("import orvantis._orvantis as m\nprint(m.get_thread_count())" + USE_POOL,
              env={"RAYON_RS_NUM_CPUS": value})
    expected = MAX_THREADS if value.isdigit() else CPUS
    assert out == [str(expected), "2"]
