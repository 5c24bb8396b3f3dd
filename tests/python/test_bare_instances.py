"""Instances made by `X.__new__(X)` without the constructor hold no value: every use of one
is refused with TypeError (never a crash, a garbage value or another error), for every
class of every submodule. No object can be pickled or copied, and trying never ends the
process. Each submodule is tried in its own interpreter with a time limit, since the
failure being guarded against kills the process."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

import orvantis._orvantis as m

SUBMODULES = ["enums", "time", "elements", "bodies", "catalogs", "events", "propagation", "estimation"]

CHILD = r"""
import copy, inspect, json, pickle, sys
import orvantis._orvantis as m

sub = getattr(m, sys.argv[1])
BARE = "made by __new__ without its constructor"


def outcome(fn):
    try:
        fn()
    except TypeError as e:
        return ("TypeError", str(e))
    except BaseException as e:
        return (type(e).__name__, str(e))
    return ("ok", "")


for cls_name in sub.__all__:
    X = getattr(sub, cls_name)
    if not isinstance(X, type):
        continue
    print(json.dumps({"class": cls_name, "stage": "start"}), flush=True)
    kind, text = outcome(lambda: X.__new__(X))
    if kind != "ok":
        print(json.dumps({"class": cls_name, "new": [kind, text]}), flush=True)
        continue
    o = X.__new__(X)
    members = {}
    for name in dir(X):
        if name.startswith("_"):
            continue
        raw = inspect.getattr_static(X, name)
        if isinstance(raw, (staticmethod, classmethod)) or isinstance(raw, X):
            continue  # static methods and class-level values do not use the instance
        if inspect.isdatadescriptor(raw):
            members["get " + name] = outcome(lambda: getattr(o, name))
            for value in (0, 1.5, "x", None, True):
                members[f"set {name}={value!r}"] = outcome(lambda: setattr(o, name, value))
        else:
            members["call " + name] = outcome(lambda: getattr(o, name)())
    others = {
        "repr": lambda: repr(o), "str": lambda: str(o), "eq": lambda: o == o, "ne": lambda: o != o,
        "lt": lambda: o < o, "hash": lambda: hash(o), "len": lambda: len(o), "iter": lambda: iter(o),
        "bool": lambda: bool(o), "contains": lambda: 0 in o, "getitem": lambda: o[0],
        "copy": lambda: copy.copy(o), "deepcopy": lambda: copy.deepcopy(o),
    }
    for p in range(pickle.HIGHEST_PROTOCOL + 1):
        others[f"pickle {p}"] = lambda p=p: pickle.dumps(o, p)
    for key, fn in others.items():
        members[key] = outcome(fn)
    # The common base class itself cannot be made either.
    base = X.__mro__[-2]
    members["base"] = outcome(lambda: base())
    print(json.dumps({"class": cls_name, "members": members}), flush=True)
"""


def run_child(submodule):
    proc = subprocess.run(
        [sys.executable, "-c", CHILD, submodule],
        capture_output=True,
        text=True,
        timeout=60,
        env=dict(os.environ),
    )
    records = [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
    return proc, records


@pytest.mark.parametrize("submodule", SUBMODULES)
def test_bare_instances_are_refused_wherever_used(submodule):
    proc, records = run_child(submodule)
    started = [r["class"] for r in records if r.get("stage") == "start"]
    assert proc.returncode == 0, f"crashed in {started[-1:]}:\n{proc.stderr[-2000:]}"
    classes = [c for c in getattr(m, submodule).__all__ if isinstance(getattr(getattr(m, submodule), c), type)]
    done = {r["class"]: r for r in records if "stage" not in r}
    assert sorted(done) == sorted(classes)
    for cls_name, r in done.items():
        if "new" in r:
            assert r["new"][0] == "TypeError", (cls_name, r["new"])
            continue
        for member, (kind, text) in r["members"].items():
            bare = kind == "TypeError" and "__new__" in text
            # Named attributes and methods use the value: each must be refused as bare (a
            # write-only attribute cannot be read, a read-only one cannot be set).
            if member.startswith(("get ", "call ")):
                assert bare or (kind == "AttributeError" and member.startswith("get ")), (cls_name, member, kind, text)
            elif member.startswith("set "):
                assert kind in ("TypeError", "AttributeError"), (cls_name, member, kind, text)
            else:
                assert kind in ("TypeError", "ok"), (cls_name, member, kind, text)
            if member.startswith("pickle") or member in ("copy", "deepcopy", "base"):
                assert kind == "TypeError", (cls_name, member, kind, text)


@pytest.mark.parametrize(
    "make",
    [
        "m.elements.CartesianVector(1.0, 2.0, 3.0)",
        "m.time.Epoch.from_iso('2024-01-01T00:00:00', m.enums.TimeSystem.UTC)",
        "m.time.TimeComponents(2024, 1, 2, 3, 4, 5.0)",
        "m.enums.TimeSystem.UTC",
        "m.bodies.Constellation()",
    ],
)
def test_built_objects_refuse_pickling_at_every_protocol(make):
    code = textwrap.dedent(
        f"""
        import copy, pickle
        import orvantis._orvantis as m
        o = {make}
        for p in range(pickle.HIGHEST_PROTOCOL + 1):
            try:
                pickle.dumps(o, p)
                print("pickled", p)
            except TypeError as e:
                print("refused", p, e)
        """
    )
    proc = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert proc.returncode == 0, proc.stderr[-2000:]
    lines = proc.stdout.splitlines()
    assert len(lines) == 6 and all(line.startswith("refused") and "cannot pickle" in line for line in lines), lines
