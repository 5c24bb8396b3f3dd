"""Covariance from Python: instances come only from the estimator; the class itself
cannot be called and offers element access, the sigmas and the covariance type. (The
element rules are tested on the core value in tests/cpp/estimation.)"""
import pytest

from orvantis._orvantis.estimation import Covariance


def test_no_constructor():
    with pytest.raises(TypeError, match=r"cannot create 'orvantis\._orvantis\.estimation\.Covariance' instances"):
        Covariance()


def test_members():
    assert Covariance.get_element.__text_signature__ == "($self, i, j)"
    assert Covariance.set_element.__text_signature__ == "($self, i, j, value)"
    assert isinstance(Covariance.__dict__["sigmas"], type(Covariance.__dict__["covariance_type"]))
