import glob
import os

import pytest

import orvantis._orvantis as m

SUBMODULES = ["enums", "time", "elements", "bodies", "catalogs", "events", "propagation", "estimation"]


def test_all_lists_submodules_then_functions_in_order():
    assert m.__all__ == SUBMODULES + ["get_thread_count", "set_thread_count"]


@pytest.mark.parametrize("name", SUBMODULES)
def test_submodule_is_entered_in_sys_modules(name):
    import importlib
    import sys

    sub = sys.modules[f"orvantis._orvantis.{name}"]
    assert sub is getattr(m, name)
    assert importlib.import_module(f"orvantis._orvantis.{name}") is sub


def test_reimport_after_removal_gives_the_same_module(run_py):
    run_py(
        """
        import sys, importlib
        import orvantis._orvantis as first
        del sys.modules['orvantis._orvantis']
        again = importlib.import_module('orvantis._orvantis')
        assert again is first, (again, first)
        """
    )


def test_twin_module_after_the_module_fails_with_the_logger_panic(run_py, tmp_path):
    so = glob.glob(os.path.join(os.path.dirname(m.__file__), "_orvantis*.so"))[0]
    suffix = os.path.basename(so)[len("_orvantis"):]
    os.symlink(so, tmp_path / ("register_bindings" + suffix))
    proc = run_py(
        f"""
        import sys
        import orvantis._orvantis
        sys.path.insert(0, {str(tmp_path)!r})
        try:
            import register_bindings
        except BaseException as e:
            print(type(e).__module__, type(e).__qualname__, isinstance(e, Exception))
            print(e)
        """
    )
    first, second = proc.stdout.splitlines()[:2]
    assert first == "pyo3_runtime PanicException False"
    assert second.startswith("called `Result::unwrap()` on an `Err` value")
    assert "SetLoggerError" in second


@pytest.mark.parametrize("main_first", [True, False], ids=["main-first", "sub-first"])
def test_sub_interpreter_is_refused_in_either_order(run_py, main_first):
    """A sub-interpreter's import raises ImportError at once (an import that waited for ever
    would run into the time limit), also when it comes before the main interpreter's; the
    main interpreter imports and works either way."""
    pytest.importorskip("_xxsubinterpreters")
    proc = run_py(
        f"""
        import _xxsubinterpreters as interpreters
        if {main_first}:
            import orvantis
        sub = interpreters.create()
        for _ in range(2):
            interpreters.run_string(sub, '''
        try:
            import orvantis
            print("imported")
        except ImportError as e:
            print("ImportError", e)
        ''')
        interpreters.destroy(sub)
        from orvantis.enums import TimeSystem
        from orvantis.time import Epoch
        print(Epoch.from_iso("2024-01-01T00:00:00", TimeSystem.UTC).days_since_1950)
        """,
        timeout=60,
    )
    refused = "ImportError PyO3 modules do not yet support subinterpreters, see https://github.com/PyO3/pyo3/issues/576"
    assert proc.stdout.splitlines() == [refused, refused, "27029.0"]


def test_text_signatures_of_module_functions():
    assert m.get_thread_count.__text_signature__ == "()"
    assert m.set_thread_count.__text_signature__ == "(count)"


@pytest.mark.parametrize(
    "code, expected",
    [
        # first pool action fixes the size for good
        ("m.set_thread_count(4); print(m.get_thread_count())", "4"),
        ("m.set_thread_count(4)\ntry:\n    m.set_thread_count(2)\nexcept BaseException as e:\n"
         "    print(type(e).__name__, 'GlobalPoolAlreadyInitialized' in str(e), str(e).startswith('called `Result::unwrap()` on an `Err` value'))\n"
         "print(m.get_thread_count())", "PanicException True True\n4"),
        ("n = m.get_thread_count()\ntry:\n    m.set_thread_count(n + 1)\nexcept BaseException as e:\n"
         "    print(type(e).__name__)\nprint(m.get_thread_count() == n)", "PanicException\nTrue"),
        # bad arguments leave the pool alone
        ("try:\n    m.set_thread_count(-1)\nexcept OverflowError as e:\n    print('overflow')\n"
         "try:\n    m.set_thread_count(2.5)\nexcept TypeError as e:\n    print(e)\n"
         "m.set_thread_count(3); print(m.get_thread_count())",
         "overflow\nargument 'count': 'float' object cannot be interpreted as an integer\n3"),
    ],
)
def test_thread_count_rules(run_py, code, expected):
    proc = run_py("import orvantis._orvantis as m\n" + code)
    assert proc.stdout.strip() == expected


@pytest.mark.parametrize(
    "env, code, expected",
    [
        ({"RAYON_NUM_THREADS": "3"}, "m.set_thread_count(0); print(m.get_thread_count())", "3"),
        ({"RAYON_NUM_THREADS": "3"}, "print(m.get_thread_count())", "3"),
        ({"RAYON_RS_NUM_CPUS": "5"}, "print(m.get_thread_count())", "5"),
        ({"RAYON_NUM_THREADS": "2", "RAYON_RS_NUM_CPUS": "5"}, "print(m.get_thread_count())", "2"),
        ({"RAYON_NUM_THREADS": "0"}, "print(m.get_thread_count() == len(__import__('os').sched_getaffinity(0)))", "True"),
    ],
)
def test_thread_count_default_from_environment(run_py, env, code, expected):
    proc = run_py("import orvantis._orvantis as m\n" + code, env=env)
    assert proc.stdout.strip() == expected


def test_panic_exception_is_a_base_exception_created_once(run_py):
    proc = run_py(
        """
        import orvantis._orvantis as m
        m.get_thread_count()
        types = []
        for _ in range(2):
            try:
                m.set_thread_count(1)
            except BaseException as e:
                types.append(type(e))
        print(types[0] is types[1], issubclass(types[0], BaseException), issubclass(types[0], Exception))
        print(types[0].__module__ + '.' + types[0].__qualname__)
        """
    )
    assert proc.stdout.split("\n")[:2] == ["True True False", "pyo3_runtime.PanicException"]


@pytest.mark.parametrize("setting", ["/no/such/directory", "EMPTY"])
def test_module_loads_whatever_the_asset_directory(run_py, tmp_path, setting):
    value = str(tmp_path) if setting == "EMPTY" else setting
    proc = run_py("import orvantis; print('ok')", env={"SAAL_ASSET_DIRECTORY": value})
    assert proc.stdout.strip() == "ok"
    assert proc.stderr == ""


def test_unreadable_time_constants_are_reported_and_skipped(run_py, tmp_path):
    (tmp_path / "time_constants.dat").write_text("this is not a time constants file\n")
    proc = run_py("import orvantis; print('ok')", env={"SAAL_ASSET_DIRECTORY": str(tmp_path)})
    assert proc.stdout.strip() == "ok"
    assert "time constants" in proc.stderr and "line 1" in proc.stderr


@pytest.mark.parametrize(
    "bad_line, reason",
    [
        ("2024-01-02 1e308 0.1 0.1 0.3", "TAI-UTC 1e+308"),
        ("2024-01-02 37 1e308 0.1 0.3", "UT1-UTC 1e+308"),
        ("2024-01-02 37 0.1 5e9 0.3", "polar motion (5e+09, 0.3)"),
    ],
)
def test_absurd_time_constants_are_refused_and_time_stays_finite(run_py, tmp_path, bad_line,
                                                                  reason):
    """A file with a value no time constant can take is refused like an unreadable one:
    the import goes on with UT1 = UTC (checked against ERFA's GMST of the UTC count)."""
    import erfa

    (tmp_path / "time_constants.dat").write_text("2024-01-01 37 0.1 0.1 0.3\n" + bad_line + "\n")
    proc = run_py(
        """
        from orvantis.time import Epoch
        from orvantis.enums import TimeSystem
        e = Epoch.from_days_since_1950(27031.5, TimeSystem.UTC)
        print(repr(e.to_system(TimeSystem.UT1).days_since_1950), repr(e.to_fk5_greenwich_angle()))
        """,
        env={"SAAL_ASSET_DIRECTORY": str(tmp_path)},
    )
    assert "time constants" in proc.stderr and "line 2: " + reason in proc.stderr
    ut1, angle = (float(x) for x in proc.stdout.split())
    assert ut1 == 27031.5
    assert angle == pytest.approx(erfa.gmst82(2433281.5, 27031.5), abs=1e-12)


@pytest.mark.parametrize("name", SUBMODULES)
def test_package_level_submodule_imports(name):
    import importlib

    assert importlib.import_module(f"orvantis.{name}") is getattr(m, name)
