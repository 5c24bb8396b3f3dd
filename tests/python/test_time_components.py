import pytest

from orvantis._orvantis.time import TimeComponents, TimeSpan


def test_time_span_factors_are_multiplications():
    assert TimeSpan.from_hours(1).in_days() == 0.041666666666666664
    assert TimeSpan.from_minutes(1).in_days() == 0.0006944444444444445
    assert TimeSpan.from_seconds(1).in_days() == 1.1574074074074073e-05
    assert TimeSpan.from_minutes(-30).in_hours() == pytest.approx(-0.5)
    assert TimeSpan.from_days(2).in_seconds() == 172800.0
    assert TimeSpan.from_days(float("nan")).in_days() != TimeSpan.from_days(float("nan")).in_days()
    with pytest.raises(TypeError, match="^argument 'hours': "):
        TimeSpan.from_hours("1")
    with pytest.raises(TypeError, match="cannot create"):
        TimeSpan()


def test_time_span_has_identity_equality_and_a_hash():
    a = TimeSpan.from_days(1)
    assert a == a and a != TimeSpan.from_days(1)
    hash(a)


def test_text_and_repr():
    t = TimeComponents(2024, 1, 2, 3, 4, 5.0)
    assert str(t) == "2024-01-02T03:04:05.000" == t.to_iso()
    assert repr(t) == "TimeComponents(year=2024, month=1, day=2, hour=3, minute=4, second=5)"
    assert repr(TimeComponents(1, 2, 3, 4, 5, 30.25)).endswith("second=30.25)")
    assert str(TimeComponents(2024, 13, 40, 25, 61, 99.0)) == "2024-13-40T25:61:99.000"
    assert str(TimeComponents(7, 1, 1, 0, 0, 7.25)) == "0007-01-01T00:00:07.250"


def test_fields_are_settable_unchecked_and_not_deletable():
    t = TimeComponents(year=2024, month=1, day=2, hour=3, minute=4, second=5.5)
    t.month = 14
    t.second = 75.5
    assert (t.month, t.second) == (14, 75.5)
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del t.year
    with pytest.raises(TypeError, match="^argument 'minute': "):
        t.minute = 1.5
    with pytest.raises(OverflowError):
        t.day = 2**40


def test_constructor_argument_errors():
    with pytest.raises(TypeError, match="^argument 'month': "):
        TimeComponents(2024, "1", 2, 3, 4, 5.0)
    with pytest.raises(OverflowError):
        TimeComponents(2**31, 1, 2, 3, 4, 5.0)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'second'"):
        TimeComponents(2024, 1, 2, 3, 4)


def test_equality_and_hash():
    a = TimeComponents(2024, 1, 2, 3, 4, 5.0)
    b = TimeComponents(2024, 1, 2, 3, 4, 5.0 + 1e-9)
    assert a == TimeComponents(2024, 1, 2, 3, 4, 5.0) and not (a != TimeComponents(2024, 1, 2, 3, 4, 5.0))
    assert a != b and not (a == b)
    with pytest.raises(TypeError):
        hash(a)
    with pytest.raises(TypeError):
        a < b


@pytest.mark.parametrize(
    "text, expected",
    [
        ("2024-03-01T12:30:05.5Z", (2024, 3, 1, 12, 30, 5.5)),
        ("2024-03-01T12:30:05.5", (2024, 3, 1, 12, 30, 5.5)),
        ("+2024-03-01T12:30:5e1", (2024, 3, 1, 12, 30, 50.0)),
        ("2024-03-01-99T12:30:05:77", (2024, 3, 1, 12, 30, 5.0)),
    ],
)
def test_from_iso(text, expected):
    t = TimeComponents.from_iso(text)
    assert (t.year, t.month, t.day, t.hour, t.minute, t.second) == expected


@pytest.mark.parametrize("second, text", [(float("nan"), "NaN"), (float("inf"), "inf"), (float("-inf"), "-inf")])
def test_a_second_that_is_not_finite_writes_a_text_that_reads_back(second, text):
    t = TimeComponents(2024, 1, 2, 3, 4, second)
    assert str(t) == t.to_iso() == "2024-01-02T03:04:" + text
    back = TimeComponents.from_iso(str(t)).second
    assert back == second or (back != back and second != second)
