"""Extended (XP, type 4) element sets far from their epoch: ten years of daily states of
resonant orbits come back (in a subprocess with a time limit: integrating the radiation
pressure and the resonance from the epoch for every state took hours), and a state does
not depend on what the element set was asked before."""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def test_resonant_extended_sets_over_ten_years(run_py):
    code = f"""
import json, re, sys
sys.path.insert(0, {HERE!r})
from tle_cases import GEO, MOLNIYA, as_brouwer_set
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch

def flat(s):
    p, v = s.position, s.velocity
    return [p.x, p.y, p.z, v.x, v.y, v.z]

def outcome(tle, epochs):
    try:
        return [flat(s) for s in tle.propagate_to_epochs(epochs)]
    except Exception as e:  # the text names the element set's key: compare without it
        return re.sub(r"key [0-9]+", "key K", str(e))

out = {{}}
for name, base in (("molniya", MOLNIYA), ("geo", GEO)):
    lines = as_brouwer_set(base, 4, agom=0.01)
    used = TLE.from_lines(*lines)
    e0 = used.epoch.days_since_1950
    daily = {{}}
    for sign in (1, -1):  # ten years out first, then every day from the epoch
        epochs = [Epoch.from_days_since_1950(e0 + sign * k, TimeSystem.UTC) for k in range(3651)]
        outcome(used, epochs[-1:])
        daily[sign] = (epochs, outcome(used, epochs))
    for sign, (epochs, got) in daily.items():
        # A fresh set: ten years out at once, or, where the daily run fails, the same run.
        ok = isinstance(got, list)
        fresh = outcome(TLE.from_lines(*lines), epochs[-1:] if ok else epochs)
        out[f"{{name}}{{sign:+d}}"] = [ok, (got[-1:] if ok else got) == fresh]
print(json.dumps(out))
"""
    out = json.loads(run_py(code).stdout.strip().splitlines()[-1])
    # The Molniya set decays about five years before its epoch: the same error both ways.
    assert out == {"molniya+1": [True, True], "molniya-1": [False, True], "geo+1": [True, True],
                   "geo-1": [True, True]}
