"""The elements submodule, the record classes and the binding rules of the state classes."""

import pytest

from orvantis._orvantis import elements as E
from orvantis._orvantis.enums import KeplerianType as KT
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch

# The fixed class order of the submodule; classes that are not built yet are absent, but
# those present keep this relative order.
ORDER = [
    "TLE", "CartesianState", "CartesianVector", "KeplerianState", "KeplerianElements", "Ephemeris",
    "SphericalVector", "TopocentricElements", "EquinoctialElements", "GeodeticPosition",
    "HorizonElements", "HorizonState", "OrbitPlotState", "OrbitPlotData", "RelativeState",
    "BoreToBodyAngles", "TopocentricState",
]
BUILT_HERE = {
    "CartesianState", "CartesianVector", "KeplerianState", "KeplerianElements", "SphericalVector",
    "EquinoctialElements", "GeodeticPosition", "RelativeState", "BoreToBodyAngles",
}


def epoch(days=20000.25, system=TS.UTC):
    return Epoch.from_days_since_1950(days, system)


def test_submodule_lists_its_classes_in_the_fixed_order():
    listed = list(E.__all__)
    assert BUILT_HERE <= set(listed)
    assert listed == [name for name in ORDER if name in listed]
    for name in listed:
        assert getattr(E, name).__name__ == name


def test_import_by_dotted_path_in_a_fresh_interpreter(run_py):
    proc = run_py(
        """
        import orvantis._orvantis
        from orvantis._orvantis.elements import CartesianState
        import sys
        print(sys.modules['orvantis._orvantis.elements'].CartesianState is CartesianState)
        """
    )
    assert proc.stdout.strip() == "True"


def test_geodetic_position_holds_values_as_given():
    g = E.GeodeticPosition(95.0, 400.0, -1.0)
    assert (g.latitude, g.longitude, g.altitude) == (95.0, 400.0, -1.0)
    g = E.GeodeticPosition(altitude=3, longitude=2, latitude=1)
    assert (g.latitude, g.longitude, g.altitude) == (1.0, 2.0, 3.0)


def test_bore_to_body_angles_hold_values_as_given():
    b = E.BoreToBodyAngles(-10.0, 370.0, 0.5)
    assert (b.earth_angle, b.sun_angle, b.moon_angle) == (-10.0, 370.0, 0.5)


def test_relative_state_ids_and_copies():
    p, v = E.CartesianVector(1, 2, 3), E.CartesianVector(-0.1, 0.2, -0.3)
    r = E.RelativeState(epoch(), p, v, "A", "B")
    assert (r.origin_satellite_id, r.secondary_satellite_id) == ("A", "B")
    assert not hasattr(r, "origin_id") and not hasattr(r, "secondary_id")
    assert r.epoch.days_since_1950 == 20000.25 and r.epoch.time_system == TS.UTC
    first, second = r.position, r.position
    assert first is not second and (first.x, first.y, first.z) == (second.x, second.y, second.z) == (1, 2, 3)
    with pytest.raises(AttributeError):
        first.x = 5.0
    assert (r.velocity.x, r.velocity.y, r.velocity.z) == (-0.1, 0.2, -0.3)
    r2 = E.RelativeState(epoch=epoch(), position=p, velocity=v, origin_id="x", secondary_id="y")
    assert r2.secondary_satellite_id == "y"


READ_ONLY = [
    (lambda: E.GeodeticPosition(1, 2, 3), ["latitude", "longitude", "altitude"]),
    (lambda: E.BoreToBodyAngles(1, 2, 3), ["earth_angle", "sun_angle", "moon_angle"]),
    (
        lambda: E.RelativeState(epoch(), E.CartesianVector(1, 2, 3), E.CartesianVector(1, 2, 3), "a", "b"),
        ["epoch", "position", "velocity", "origin_satellite_id", "secondary_satellite_id"],
    ),
    (
        lambda: E.CartesianState(epoch(), E.CartesianVector(7000, 0, 0), E.CartesianVector(0, 7.5, 0), RF.TEME),
        ["epoch", "frame", "position", "velocity"],
    ),
    (
        lambda: E.KeplerianState(epoch(), E.KeplerianElements(7000, 0.01, 50, 10, 20, 30), RF.TEME, KT.Osculating),
        ["semi_major_axis", "eccentricity", "inclination", "raan", "argument_of_perigee", "mean_anomaly",
         "apoapsis", "periapsis", "mean_motion", "frame"],
    ),
    (lambda: E.KeplerianElements(7000, 0.01, 50, 10, 20, 30), ["apoapsis", "periapsis"]),
    (lambda: E.EquinoctialElements(0.1, 0.2, 0.3, 0.4, 50.0, 15.0), ["mean_motion"]),
]


@pytest.mark.parametrize("make, names", READ_ONLY)
def test_read_only_attributes(make, names):
    obj = make()
    for name in names:
        before = getattr(obj, name)
        with pytest.raises(AttributeError):
            setattr(obj, name, before)


def vec():
    return E.CartesianVector(1, 2, 3)


def kel():
    return E.KeplerianElements(7000, 0.1, 50, 10, 20, 30)


def cstate():
    return E.CartesianState(epoch(), E.CartesianVector(7000, 0, 0), E.CartesianVector(0, 7.5, 0), RF.TEME)


@pytest.mark.parametrize(
    "call, arg",
    [
        (lambda: E.GeodeticPosition("1", 2, 3), "latitude"),
        (lambda: E.GeodeticPosition(1, None, 3), "longitude"),
        (lambda: E.GeodeticPosition(1, 2, "3"), "altitude"),
        (lambda: E.BoreToBodyAngles(None, 2, 3), "earth_angle"),
        (lambda: E.BoreToBodyAngles(1, "2", 3), "sun_angle"),
        (lambda: E.BoreToBodyAngles(1, 2, []), "moon_angle"),
        (lambda: E.RelativeState(1.0, vec(), vec(), "a", "b"), "epoch"),
        (lambda: E.RelativeState(epoch(), (1, 2, 3), vec(), "a", "b"), "position"),
        (lambda: E.RelativeState(epoch(), vec(), None, "a", "b"), "velocity"),
        (lambda: E.RelativeState(epoch(), vec(), vec(), 1, "b"), "origin_id"),
        (lambda: E.RelativeState(epoch(), vec(), vec(), "a", b"b"), "secondary_id"),
        (lambda: E.CartesianState(20000.25, vec(), vec(), RF.TEME), "epoch"),
        (lambda: E.CartesianState(epoch(), E.SphericalVector(1, 2, 3), vec(), RF.TEME), "position"),
        (lambda: E.CartesianState(epoch(), vec(), [1, 2, 3], RF.TEME), "velocity"),
        (lambda: E.CartesianState(epoch(), vec(), vec(), 0), "frame"),
        (lambda: E.CartesianState(epoch(), vec(), vec(), KT.Osculating), "frame"),
        (lambda: cstate().to_frame("EFG"), "frame"),
        (lambda: E.KeplerianElements(7000, 0.1, 50, 10, "20", 30), "argument_of_perigee"),
        (lambda: kel().get_mean_motion(0), "element_type"),
        (lambda: E.KeplerianState(epoch(), (7000, 0.1, 50, 10, 20, 30), RF.TEME, KT.Osculating), "elements"),
        (lambda: E.KeplerianState(epoch(), kel(), RF.TEME, 6), "keplerian_type"),
        (lambda: E.KeplerianState(None, kel(), RF.TEME, KT.Osculating), "epoch"),
        (lambda: E.KeplerianState(epoch(), kel(), KT.Osculating, KT.Osculating), "frame"),
        (lambda: E.KeplerianState(epoch(), kel(), RF.TEME, KT.Osculating).to_frame(3), "frame"),
        (lambda: E.EquinoctialElements(0.1, 0.2, 0.3, 0.4, "50", 15.0), "mean_longitude"),
    ],
)
def test_wrong_argument_types_name_the_argument(call, arg):
    with pytest.raises(TypeError, match=f"^argument '{arg}': "):
        call()


def test_keplerian_settable_attributes():
    k = E.KeplerianElements(7000.0, 0.1, 50.0, 10.0, 20.0, 30.0)
    names = ["semi_major_axis", "eccentricity", "inclination", "raan", "argument_of_perigee", "mean_anomaly"]
    for i, name in enumerate(names):
        setattr(k, name, -1.0 - i)  # stored as given, no checks
        assert getattr(k, name) == -1.0 - i
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            setattr(k, name, "x")
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(k, name)

    s = E.KeplerianState(epoch(), E.KeplerianElements(7000, 0.1, 50, 10, 20, 30), RF.TEME, KT.Osculating)
    s.epoch = epoch(123.5, TS.TAI)
    assert (s.epoch.days_since_1950, s.epoch.time_system) == (123.5, TS.TAI)
    s.type = KT.MeanKozaiGP
    assert s.type == KT.MeanKozaiGP
    with pytest.raises(TypeError, match="^argument 'keplerian_type': "):
        s.type = 0
    with pytest.raises(TypeError, match="^argument 'epoch': "):
        s.epoch = 123.5
    for name in ("type", "epoch"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(s, name)
    assert not hasattr(s, "elements")


def test_epoch_getter_returns_a_copy():
    e = epoch()
    s = E.CartesianState(e, E.CartesianVector(7000, 0, 0), E.CartesianVector(0, 7.5, 0), RF.TEME)
    assert s.epoch is not s.epoch and s.epoch == e


def test_classes_have_no_comparison_or_repr_of_their_own():
    objs = [
        E.GeodeticPosition(1, 2, 3),
        E.BoreToBodyAngles(1, 2, 3),
        E.RelativeState(epoch(), E.CartesianVector(1, 2, 3), E.CartesianVector(1, 2, 3), "a", "b"),
        E.CartesianState(epoch(), E.CartesianVector(1, 2, 3), E.CartesianVector(1, 2, 3), RF.TEME),
        E.KeplerianElements(7000, 0.1, 50, 10, 20, 30),
        E.KeplerianState(epoch(), E.KeplerianElements(7000, 0.1, 50, 10, 20, 30), RF.TEME, KT.Osculating),
        E.EquinoctialElements(0.1, 0.2, 0.3, 0.4, 50.0, 15.0),
        E.SphericalVector(1, 2, 3),
    ]
    for o in objs:
        assert repr(o).startswith("<") and type(o).__name__ in repr(o)
        assert o == o and hash(o) == hash(o)
    twin = E.GeodeticPosition(1, 2, 3)
    assert objs[0] != twin


def test_equinoctial_hides_all_but_the_mean_motion():
    q = E.EquinoctialElements(a_f=0.1, a_g=0.2, chi=0.3, psi=0.4, mean_longitude=50.0, mean_motion=15.25)
    assert q.mean_motion == 15.25
    for name in ("a_f", "a_g", "chi", "psi", "mean_longitude"):
        assert not hasattr(q, name)


def test_text_signatures():
    assert E.CartesianState.__text_signature__ == "(epoch, position, velocity, frame)"
    assert E.KeplerianElements.__text_signature__ == (
        "(semi_major_axis, eccentricity, inclination, raan, argument_of_perigee, mean_anomaly)"
    )
    assert E.KeplerianState.__text_signature__ == "(epoch, elements, frame, keplerian_type)"
    assert E.EquinoctialElements.__text_signature__ == "(a_f, a_g, chi, psi, mean_longitude, mean_motion)"
    assert E.GeodeticPosition.__text_signature__ == "(latitude, longitude, altitude)"
    assert E.RelativeState.__text_signature__ == "(epoch, position, velocity, origin_id, secondary_id)"
    assert E.BoreToBodyAngles.__text_signature__ == "(earth_angle, sun_angle, moon_angle)"
    methods = [
        (E.CartesianState.to_frame, "($self, frame)"),
        (E.CartesianState.to_keplerian, "($self)"),
        (E.KeplerianElements.get_mean_motion, "($self, element_type)"),
        (E.KeplerianElements.to_mean, "($self)"),
        (E.KeplerianElements.to_equinoctial, "($self)"),
        (E.KeplerianState.to_cartesian, "($self)"),
        (E.KeplerianState.to_frame, "($self, frame)"),
        (E.EquinoctialElements.to_keplerian, "($self)"),
    ]
    for method, sig in methods:
        assert method.__text_signature__ == sig, method
