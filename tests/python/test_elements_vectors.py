"""CartesianVector and SphericalVector: vector arithmetic, angles and the spherical form."""

import math
import random

import pytest

from orvantis._orvantis.elements import CartesianVector as V
from orvantis._orvantis.elements import SphericalVector as S


def components(v):
    return (v.x, v.y, v.z)


def test_arithmetic_dot_magnitude_and_distance():
    a, b = V(1.0, -2.0, 3.0), V(0.5, 4.0, -1.0)
    assert components(a + b) == (1.5, 2.0, 2.0)
    assert components(a - b) == (0.5, -6.0, 4.0)
    assert a.dot(b) == 0.5 - 8.0 - 3.0
    assert V(3.0, 4.0, 12.0).magnitude == 13.0
    assert a.distance(b) == b.distance(a) == (a - b).magnitude == math.sqrt(0.25 + 36.0 + 16.0)
    # results are new objects; the operands keep their values
    assert components(a) == (1.0, -2.0, 3.0)


@pytest.mark.parametrize(
    "a, b, expected",
    [
        ((1, 0, 0), (0, 1, 0), math.pi / 2),
        ((1, 0, 0), (1, 1, 0), math.pi / 4),
        ((0, 0, 0), (1, 2, 3), 0.0),  # zero vector: 0, not NaN
        ((1, 2, 3), (0, 0, 0), 0.0),
        ((0, 0, 0), (0, 0, 0), 0.0),
        # a.b / (|a||b|) rounds to 1.0000000000000002 here: parallel gives 0, opposite pi
        ((1, 1, 1), (1, 1, 1), 0.0),
        ((1, 1, 1), (-1, -1, -1), math.pi),
        ((1, 1, 1), (2, 2, 2), 0.0),
    ],
)
def test_angle_closed_form_cases(a, b, expected):
    assert V(*a).angle(V(*b)) == pytest.approx(expected, abs=1e-15)


def test_angle_of_parallel_and_opposite_vectors_is_never_nan():
    rng = random.Random(7)
    for _ in range(2000):
        a = [rng.uniform(-1e4, 1e4) for _ in range(3)]
        scale = rng.choice([1.0, 0.1, 3.0, 1e-3])
        same = V(*a).angle(V(*[scale * x for x in a]))
        opposite = V(*a).angle(V(*[-scale * x for x in a]))
        assert 0.0 <= same < 1e-7
        assert 0.0 <= math.pi - opposite < 1e-7


def test_angle_lets_nan_through():
    assert math.isnan(V(math.nan, 0, 0).angle(V(1, 0, 0)))


@pytest.mark.parametrize(
    "xyz, expected",
    [
        ((0, -1, 0), (1.0, -90.0, 0.0)),  # lower half-plane: negative, not 270
        ((-1, -1e-300, 0), (1.0, -180.0, 0.0)),
        ((0, 0, 0), (0.0, 0.0, 0.0)),
        ((0, 0, 5), (5.0, 0.0, 90.0)),
        ((0, 0, -2), (2.0, 0.0, -90.0)),
        ((1, 1, math.sqrt(2)), (2.0, 45.0, 45.0)),
    ],
)
def test_to_spherical(xyz, expected):
    s = V(*xyz).to_spherical()
    assert (s.range, s.right_ascension, s.declination) == pytest.approx(expected, abs=1e-13)


def test_to_cartesian_keeps_the_rounding_residue_and_any_range():
    assert components(S(2.0, 90.0, 0.0).to_cartesian()) == (1.2246467991473532e-16, 2.0, 0.0)
    assert components(S(-1.0, 0.0, 0.0).to_cartesian()) == (-1.0, -0.0, -0.0)
    c = S(10.0, 30.0, 60.0).to_cartesian()
    assert components(c) == pytest.approx((2.5 * math.sqrt(3), 2.5, 5 * math.sqrt(3)), abs=1e-14)


def test_spherical_round_trip():
    rng = random.Random(3)
    for _ in range(200):
        xyz = [rng.uniform(-1e4, 1e4) for _ in range(3)]
        back = V(*xyz).to_spherical().to_cartesian()
        assert components(back) == pytest.approx(xyz, rel=1e-12, abs=1e-9)


def test_spherical_attributes_are_stored_as_given():
    s = S(range=1.0, right_ascension=400.0, declination=-95.0)
    assert (s.range, s.right_ascension, s.declination) == (1.0, 400.0, -95.0)
    s.range, s.right_ascension, s.declination = -3.0, -720.0, 180.0
    assert (s.range, s.right_ascension, s.declination) == (-3.0, -720.0, 180.0)
    s.range = 2  # an int is a number
    assert s.range == 2.0


@pytest.mark.parametrize("name", ["range", "right_ascension", "declination"])
def test_spherical_attribute_errors(name):
    s = S(1.0, 2.0, 3.0)
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        setattr(s, name, "1")
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(s, name)


@pytest.mark.parametrize("name", ["x", "y", "z", "magnitude"])
def test_cartesian_attributes_are_read_only(name):
    v = V(1.0, 2.0, 3.0)
    with pytest.raises(AttributeError):
        setattr(v, name, 1.0)
    assert components(v) == (1.0, 2.0, 3.0)


@pytest.mark.parametrize(
    "call, arg",
    [
        (lambda: V("1", 2, 3), "x"),
        (lambda: V(1, None, 3), "y"),
        (lambda: V(1, 2, z=[3]), "z"),
        (lambda: V(1, 2, 3).dot((1, 2, 3)), "other"),
        (lambda: V(1, 2, 3).angle(1.0), "other"),
        (lambda: V(1, 2, 3).distance(S(1, 2, 3)), "other"),
        (lambda: S(1, 2, "3"), "declination"),
        (lambda: S("1", 2, 3), "range"),
        (lambda: S(1, None, 3), "right_ascension"),
    ],
)
def test_wrong_argument_types_name_the_argument(call, arg):
    with pytest.raises(TypeError, match=f"^argument '{arg}': "):
        call()


@pytest.mark.parametrize("other", [1, 1.5, "x", (1, 2, 3), None])
def test_plus_and_minus_with_other_operands_raise_type_error(other):
    v = V(1, 2, 3)
    for op in (lambda: v + other, lambda: other + v, lambda: v - other, lambda: other - v):
        with pytest.raises(TypeError):
            op()


def test_missing_constructor_argument_and_keywords():
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'z'"):
        V(1, 2)
    assert components(V(z=3, y=2, x=1)) == (1.0, 2.0, 3.0)


def test_vector_has_no_slots_beyond_plus_and_minus():
    a, b = V(1, 2, 3), V(1, 2, 3)
    assert a != b and a == a  # identity comparison
    hash(a)  # default identity hash
    assert repr(a).startswith("<") and "CartesianVector" in repr(a)
    for op in (lambda: -a, lambda: a * 2, lambda: 2 * a, lambda: a < b):
        with pytest.raises(TypeError):
            op()


def test_text_signatures():
    assert V.__text_signature__ == "(x, y, z)"
    assert S.__text_signature__ == "(range, right_ascension, declination)"
    assert V.dot.__text_signature__ == "($self, other)"
    assert V.angle.__text_signature__ == "($self, other)"
    assert V.distance.__text_signature__ == "($self, other)"
    assert V.to_spherical.__text_signature__ == "($self)"
    assert S.to_cartesian.__text_signature__ == "($self)"
