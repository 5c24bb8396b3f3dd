import pytest

from orvantis._orvantis import enums
from orvantis._orvantis.enums import (
    AssociationConfidence,
    Classification,
    CovarianceType,
    GeodeticModel,
    KeplerianType,
    MeanEquinox,
    ReferenceFrame,
    TimeSystem,
)

TABLE = [
    (TimeSystem, [("UTC", "UTC"), ("TAI", "TAI"), ("UT1", "UT1"), ("TT", "TT")]),
    (ReferenceFrame, [("TEME", "TEME"), ("EFG", "EFG"), ("ECR", "ECR"), ("J2000", "J2000")]),
    (Classification, [("Unclassified", "U"), ("Confidential", "C"), ("Secret", "S")]),
    (KeplerianType, [("MeanKozaiGP", 0), ("MeanBrouwerGP", 2), ("MeanBrouwerXP", 4), ("Osculating", 6)]),
    (MeanEquinox, [("OfDate", 0), ("OfYear", 1), ("J2000", 2), ("B1950", 3)]),
    (GeodeticModel, [("WGS72", 72), ("WGS84", 84), ("EGM96", 96)]),
    (CovarianceType, [("Inertial", "Inertial"), ("Relative", "Relative"), ("Equinoctial", "Equinoctial")]),
    (AssociationConfidence, [("High", "High"), ("Medium", "Medium"), ("Low", "Low")]),
]
CASES = [(cls, name, value) for cls, variants in TABLE for name, value in variants]


def test_submodule_lists_the_classes_in_order():
    assert enums.__all__ == [cls.__name__ for cls, _ in TABLE]


@pytest.mark.parametrize("cls, name, value", CASES)
def test_value_repr_and_str(cls, name, value):
    member = getattr(cls, name)
    assert member.value == value and type(member.value) is type(value)
    assert repr(member) == f"{cls.__name__}.{name}"
    assert str(member) == repr(member)
    assert member is getattr(cls, name)


@pytest.mark.parametrize("cls, variants", TABLE)
def test_equality_within_a_class(cls, variants):
    members = [getattr(cls, n) for n, _ in variants]
    for i, a in enumerate(members):
        for j, b in enumerate(members):
            assert (a == b) == (i == j)
            assert (a != b) == (i != j)


@pytest.mark.parametrize(
    "a, b",
    [
        (ReferenceFrame.J2000, MeanEquinox.J2000),
        (TimeSystem.UTC, 0),
        (KeplerianType.MeanKozaiGP, 0),
        (Classification.Unclassified, "U"),
    ],
)
def test_other_types_fall_back_to_identity(a, b):
    assert not (a == b)
    assert a != b


@pytest.mark.parametrize("cls, variants", TABLE)
def test_no_order_no_hash_no_constructor_no_deletion(cls, variants):
    member = getattr(cls, variants[0][0])
    with pytest.raises(TypeError):
        member < member
    with pytest.raises(TypeError):
        {member: 1}
    with pytest.raises(TypeError, match=f"cannot create '.*{cls.__name__}' instances"):
        cls()
    with pytest.raises(AttributeError):
        member.value = 1
    with pytest.raises(AttributeError):
        del member.value
