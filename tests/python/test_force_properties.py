import pytest

from orvantis._orvantis.propagation import (
    ForceProperties,
    b_star_to_drag_coefficient,
    drag_coefficient_to_b_star,
)


def make():
    return ForceProperties(0.03, 1.0, 0.01, 1.0, 1.0, 0.0, 0.0)


def test_derived_terms_follow_the_formulas():
    f = ForceProperties(1.2, 2.0, 2.2, 3.0, 4.0, 1e-5, 1e-9)
    assert f.drag_term == 3.0 / 4.0 * 2.2
    assert f.srp_term == 2.0 / 4.0 * 1.2
    assert f.b_star == 3.0 / 4.0 * 2.2 / 12.741621
    assert make().b_star == 0.01 / 12.741621
    assert (f.mean_motion_dot, f.mean_motion_dot_dot) == (1e-5, 1e-9)


def test_setters_change_derived_values_and_srp_area_is_write_only():
    f = make()
    f.drag_area = 2.0
    assert f.drag_term == 2.0 / 1.0 * 0.01 and f.b_star == 2.0 / 1.0 * 0.01 / 12.741621
    f.srp_area = 5.0
    assert f.srp_term == 5.0 / 1.0 * 0.03
    with pytest.raises(AttributeError):
        f.srp_area
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del f.mass
    with pytest.raises(AttributeError):
        f.b_star = 1.0


def test_zero_mass_is_accepted():
    f = ForceProperties(0.03, 1.0, 0.01, 1.0, 0.0, 0.0, 0.0)
    assert f.drag_term == float("inf")


def test_argument_errors_name_the_argument():
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'mean_motion_dot_dot'"):
        ForceProperties(0.03, 1.0, 0.01, 1.0, 1.0, 0.0)
    with pytest.raises(TypeError, match="^argument 'mass': "):
        ForceProperties(0.03, 1.0, 0.01, 1.0, "x", 0.0, 0.0)
    with pytest.raises(TypeError, match="^argument 'drag_area': "):
        make().drag_area = None
    with pytest.raises(TypeError, match="^argument 'b_star': "):
        b_star_to_drag_coefficient("0.1")


def test_b_star_functions():
    assert b_star_to_drag_coefficient(1e-4) == 1e-4 * 12.741621
    assert drag_coefficient_to_b_star(2.2) == 2.2 / 12.741621
    for x in (0.0, 1e-5, 2.2, -3.5):
        assert b_star_to_drag_coefficient(drag_coefficient_to_b_star(x)) == pytest.approx(x, rel=1e-15)
    assert b_star_to_drag_coefficient.__text_signature__ == "(b_star)"
