import os
import subprocess
import sys
import textwrap

import pytest


def run_python(code, env=None, check=True, timeout=120):
    """Runs code in a fresh interpreter (pool size, logger and engine start-up are
    process-wide) and returns the completed process; subprocess.TimeoutExpired past
    `timeout` seconds."""
    full_env = dict(os.environ)
    full_env.pop("RAYON_NUM_THREADS", None)
    full_env.pop("RAYON_RS_NUM_CPUS", None)
    if env:
        full_env.update(env)
    proc = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        env=full_env,
        capture_output=True,
        text=True,
        timeout=timeout,
    )
    if check and proc.returncode != 0:
        raise AssertionError(f"subprocess failed:\n{proc.stdout}\n{proc.stderr}")
    return proc


@pytest.fixture
def run_py():
    return run_python


def pytest_configure(config):
    # astropy must never try to download Earth orientation data: tests run offline.
    try:
        from astropy.utils import iers

        iers.conf.auto_download = False
        iers.conf.auto_max_age = None
    except Exception:
        pass
