"""Plain SGP4 sets of 12 h and 24 h resonant orbits far from their epoch.

SGP4 integrates their resonance terms in 720-minute steps from the epoch; an element set
keeps those steps, so states anywhere within fifty years of the epoch come back at once (in
a subprocess with a time limit: integrating from the epoch for every state took minutes
for these runs), equal a fresh element set's answers and python3-sgp4's, and a time far
beyond the kept steps is refused at once instead of integrating there.
"""

import json
import math
import os

from tle_cases import DEEP_DEBRIS, GEO, MOLNIYA, Oracle, as_brouwer_set

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = {"geo": GEO, "molniya": MOLNIYA, "debris": DEEP_DEBRIS, "geo_type2": as_brouwer_set(GEO, 2)}


def test_resonant_sets_over_fifty_years(run_py):
    code = f"""
import json, random, re, sys
sys.path.insert(0, {HERE!r})
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch

def outcome(tle, day):
    try:
        s = tle.get_state_at_epoch(Epoch.from_days_since_1950(day, TimeSystem.UTC))
        p, v = s.position, s.velocity
        return [p.x, p.y, p.z, v.x, v.y, v.z]
    except Exception as e:  # the text names the element set's key: compare without it
        return re.sub(r"key [0-9]+", "key K", str(e))

out = {{}}
rng = random.Random(18)
for name, lines in {SETS!r}.items():
    used = TLE.from_lines(*lines)
    e0 = used.epoch.days_since_1950
    days = [e0 + rng.uniform(-18262.5, 18262.5) for _ in range(20000)]
    got = [outcome(used, d) for d in days]
    # A fresh set for a sample of the times, and ten years out both ways for the oracle.
    same = all(outcome(TLE.from_lines(*lines), d) == g for d, g in zip(days[:40], got))
    ten = [(s * 3652.7 + 0.3, outcome(used, e0 + s * 3652.7 + 0.3)) for s in (1, -1)]
    far = outcome(used, e0 + 1.0e10)
    out[name] = {{"answered": sum(isinstance(g, list) for g in got), "fresh_equal": same,
                 "ten_years": ten, "far": far, "after_far": outcome(used, e0 + 1.5)}}
print(json.dumps(out))
"""
    out = json.loads(run_py(code, timeout=30).stdout.strip().splitlines()[-1])
    for name, lines in SETS.items():
        res = out[name]
        assert res["fresh_equal"], name
        # The Molniya and the debris decay (mean eccentricity driven out of range) a few
        # decades from their epochs; the geostationary sets answer everywhere.
        assert res["answered"] >= (20000 if name.startswith("geo") else 8000), (name, res["answered"])
        assert "resonance of the orbit is integrated up to 250000 days" in res["far"], res["far"]
        assert isinstance(res["after_far"], list), res["after_far"]
        oracle = Oracle(lines)
        for days, state in res["ten_years"]:
            # The epoch's day count carries it to the minute the engine propagates to.
            expected = oracle.state(days * 1440.0)
            assert isinstance(state, list) and expected is not None, (name, days, state)
            # Rounding grows along the integration: 7e-5 km ten years out (GEO).
            assert math.dist(state[:3], expected[0]) < 1e-3, (name, days)
            assert math.dist(state[3:], expected[1]) < 1e-7, (name, days)
