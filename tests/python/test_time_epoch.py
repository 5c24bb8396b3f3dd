"""Epoch against independent references (astropy, ERFA) and its conversion rules."""

import datetime

import erfa
import pytest
from astropy.time import Time

from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch, TimeComponents, TimeSpan

DS50_JD = 2433281.5


def ds50(iso):
    return Time(iso, scale="utc").utc.jd - DS50_JD


@pytest.mark.parametrize(
    "iso",
    [
        "1972-01-01T00:00:00",
        "1972-06-30T23:59:59",
        "1972-07-01T00:00:00",
        "1999-01-01T00:00:00",
        "1998-12-31T23:59:59",
        "2016-12-31T23:59:59",
        "2017-01-01T00:00:00",
        "2024-06-15T12:34:56.789",
    ],
)
def test_utc_to_tai_and_tt_match_astropy(iso):
    t = Time(iso, scale="utc")
    e = Epoch.from_iso(iso, TS.UTC)
    tai = e.to_system(TS.TAI)
    tt = e.to_system(TS.TT)
    want_tai = (t.tai.jd1 - DS50_JD) + t.tai.jd2
    want_tt = (t.tt.jd1 - DS50_JD) + t.tt.jd2
    assert tai.days_since_1950 == pytest.approx(want_tai, abs=1e-9)  # < 0.1 ms
    assert tt.days_since_1950 == pytest.approx(want_tt, abs=1e-9)
    back = tai.to_system(TS.UTC)
    assert back.days_since_1950 == pytest.approx(e.days_since_1950, abs=1e-9)
    assert tai.time_system == TS.TAI and tt.time_system == TS.TT


@pytest.mark.parametrize("iso", ["1980-01-06T00:00:00", "2000-01-01T12:00:00", "2024-03-01T06:00:00"])
def test_gmst_matches_erfa(iso):
    t = Time(iso, scale="utc")
    e = Epoch.from_days_since_1950(ds50(iso), TS.UTC)
    # without time constants UT1 = UTC
    assert e.to_fk5_greenwich_angle() == pytest.approx(erfa.gmst82(t.jd1, t.jd2), abs=1e-9)


def test_time_constants_fixture_changes_ut1(run_py, tmp_path):
    (tmp_path / "time_constants.dat").write_text(
        "# date TAI-UTC UT1-UTC xp yp\n"
        "2020-01-01 37 -0.1772 0.0766 0.2829\n"
        "2020-01-03 37 -0.1790 0.0746 0.2846\n"
    )
    proc = run_py(
        """
        from orvantis._orvantis.enums import TimeSystem as TS
        from orvantis._orvantis.time import Epoch
        for iso in ['2020-01-01T00:00:00', '2020-01-02T00:00:00', '2021-06-01T00:00:00']:
            e = Epoch.from_iso(iso, TS.UTC)
            print((e.to_system(TS.UT1).days_since_1950 - e.days_since_1950) * 86400)
        """,
        env={"SAAL_ASSET_DIRECTORY": str(tmp_path)},
    )
    values = [float(x) for x in proc.stdout.split()]
    assert values[0] == pytest.approx(-0.1772, abs=1e-6)
    assert values[1] == pytest.approx(-0.1781, abs=1e-6)  # halfway
    assert values[2] == pytest.approx(0.0, abs=1e-9)  # outside the table


@pytest.mark.parametrize(
    "iso",
    [
        "2000-02-28T23:59:59.999",
        "2000-02-29T00:00:00.000",
        "1900-02-28T12:00:00.000",
        "2023-12-31T23:59:59.999",
        "2024-01-01T00:00:00.000",
        "2024-02-29T06:07:08.125",
        "1956-01-01T12:00:00.000",
    ],
)
def test_iso_round_trip_and_calendar_against_astropy(iso):
    e = Epoch.from_iso(iso, TS.UTC)
    assert e.days_since_1950 == pytest.approx(ds50(iso), abs=1e-9)
    assert e.to_iso() == iso
    c = e.to_time_components()
    assert (c.year, c.month, c.day) == tuple(int(x) for x in iso[:10].split("-"))


def test_dtg_texts_of_a_known_instant():
    e = Epoch.from_iso("1956-01-01T12:00:00", TS.UTC)
    assert e.to_dtg_19() == "1956Jan01120000.000"
    assert e.to_dtg_20() == "1956/001 1200 00.000"
    assert e.to_dtg_17() == "1956/001.50000000"
    for text in (e.to_dtg_19(), e.to_dtg_20(), e.to_dtg_17()):
        assert Epoch.from_dtg(text, TS.UTC).days_since_1950 == pytest.approx(e.days_since_1950, abs=1e-8)
    # two-digit years: 57-99 are 19YY, 00-56 20YY
    later = Epoch.from_iso("2024-07-08T09:10:11.125", TS.UTC)
    assert later.to_dtg_15() == "24190091011.125"
    assert Epoch.from_dtg(later.to_dtg_15(), TS.UTC).days_since_1950 == pytest.approx(later.days_since_1950, abs=1e-8)
    assert Epoch.from_dtg("24190.5", TS.UTC).to_iso() == "2024-07-08T12:00:00.000"


def test_iso_second_that_rounds_to_sixty_carries():
    e = Epoch.from_days_since_1950(ds50("2023-12-31T23:59:59.9996"), TS.UTC)
    assert e.to_iso() == "2024-01-01T00:00:00.000"
    assert e.to_datetime() == datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc)


def test_conversion_table_errors():
    utc = Epoch.from_iso("2024-01-01T00:00:00", TS.UTC)
    assert utc.to_system(TS.UTC) == utc
    cases = [
        (Epoch.from_days_since_1950(1.0, TS.UT1), TS.UT1, "Conversion from UT1 to UT1 not implemented"),
        (Epoch.from_days_since_1950(1.0, TS.TT), TS.UTC, "Conversion from TT to UTC not implemented"),
        (Epoch.from_days_since_1950(1.0, TS.TAI), TS.TT, "Conversion from TAI to TT not implemented"),
        (Epoch.from_days_since_1950(-1.0, TS.UTC), TS.UTC, "Conversion from UTC to UTC not implemented"),
    ]
    for epoch, target, text in cases:
        with pytest.raises(RuntimeError, match=f"^{text}$"):
            epoch.to_system(target)
    with pytest.raises(RuntimeError, match="Conversion from TT to UT1"):
        Epoch.from_days_since_1950(1.0, TS.TT).to_fk5_greenwich_angle()


def test_comparison_semantics():
    a = Epoch.from_days_since_1950(100.0, TS.UTC)
    b = Epoch.from_days_since_1950(100.0, TS.TAI)
    c = Epoch.from_days_since_1950(101.0, TS.TAI)
    assert not (a == b) and not (a != b)
    assert a < c and a <= b and c > a and b >= a
    assert a == Epoch.from_days_since_1950(100.0, TS.UTC)
    nan = Epoch.from_days_since_1950(float("nan"), TS.UTC)
    assert nan != nan and not (nan == nan) and not (nan < a)
    assert (a == 1) is False
    with pytest.raises(TypeError):
        hash(a)


def test_arithmetic():
    a = Epoch.from_days_since_1950(100.0, TS.UTC)
    assert (a + TimeSpan.from_days(1.5)).days_since_1950 == 101.5
    assert (a - TimeSpan.from_hours(12)).days_since_1950 == 99.5
    assert (a + TimeSpan.from_days(1)).time_system == TS.UTC
    tai = a.to_system(TS.TAI)
    # the right operand is converted to the left's system before subtracting
    assert (a - tai).in_days() == pytest.approx(0.0, abs=1e-12)
    assert (tai - a).in_days() == pytest.approx(0.0, abs=1e-12)
    later_tai = Epoch.from_days_since_1950(tai.days_since_1950 + 1.0, TS.TAI)
    assert (a - later_tai).in_days() == pytest.approx(-1.0, abs=1e-9)
    with pytest.raises(TypeError):
        a + 1
    with pytest.raises(TypeError, match="^Unsupported operand type for -$"):
        a - 1
    with pytest.raises(RuntimeError, match="Conversion from TT to UTC"):
        a - Epoch.from_days_since_1950(1.0, TS.TT)


def test_from_datetime_naive_aware_and_wrong_types(run_py):
    aware = datetime.datetime(2024, 5, 6, 7, 8, 9, 123456, tzinfo=datetime.timezone.utc)
    e = Epoch.from_datetime(aware)
    assert e.time_system == TS.UTC
    assert e.to_iso() == "2024-05-06T07:08:09.123"
    assert Epoch.from_datetime(e.to_datetime()).days_since_1950 == pytest.approx(e.days_since_1950, abs=1e-8)
    plus2 = datetime.datetime(2024, 5, 6, 9, 8, 9, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
    assert Epoch.from_datetime(plus2).to_iso() == "2024-05-06T07:08:09.000"
    for bad in (datetime.date(2024, 1, 1), "2024-01-01", 3):
        with pytest.raises(TypeError, match="^Expected datetime.datetime instance$"):
            Epoch.from_datetime(bad)
    # a naive datetime is local time
    proc = run_py(
        """
        import datetime
        from orvantis._orvantis.time import Epoch
        print(Epoch.from_datetime(datetime.datetime(2024, 5, 6, 9, 0, 0)).to_iso())
        """,
        env={"TZ": "Etc/GMT-2"},
    )
    assert proc.stdout.strip() == "2024-05-06T07:00:00.000"


def test_now_is_close_to_the_clock():
    now = datetime.datetime.now(datetime.timezone.utc)
    delta = Epoch.now().to_datetime() - now
    assert abs(delta.total_seconds()) < 5


def test_malformed_iso_is_a_panic():
    for text, fragment in [
        ("2024-03-01T12:30", "index out of bounds: the len is 2 but the index is 2"),
        ("2024-03-01 12:30:05", "index out of bounds: the len is 1 but the index is 1"),
        ("2024-03-01T12:30:05+00:00", "ParseFloatError { kind: Invalid }"),
        ("2024-0x-01T12:30:05", "ParseIntError { kind: InvalidDigit }"),
        ("2024--01T12:30:05", "ParseIntError { kind: Empty }"),
    ]:
        with pytest.raises(BaseException) as info:
            Epoch.from_iso(text, TS.UTC)
        assert type(info.value).__name__ == "PanicException"
        assert fragment in str(info.value)


def test_text_signatures():
    assert Epoch.from_days_since_1950.__text_signature__ == "(days_since_1950, time_system)"
    assert Epoch.to_system.__text_signature__ == "($self, time_system)"
    assert Epoch.now.__text_signature__ == "()"
    with pytest.raises(TypeError, match="cannot create '.*Epoch' instances"):
        Epoch()


def ds50_of_date(year, month, day):
    """ds50 of 00:00 of a proleptic Gregorian date of any year from 0 on, from Python's
    calendar: years outside 1-9999 are shifted by whole 400-year cycles of 146097 days."""
    cycles = (year - 2000) // 400
    shifted = year - 400 * cycles
    days = datetime.date(shifted, month, day).toordinal() - datetime.date(1950, 1, 1).toordinal()
    return float(days + 1 + 146097 * cycles)


NO_ISO_TEXT = [
    ("nan", Epoch.from_days_since_1950(float("nan"), TS.UTC)),
    ("inf", Epoch.from_days_since_1950(float("inf"), TS.TAI)),
    ("-inf", Epoch.from_days_since_1950(float("-inf"), TS.UTC)),
    ("1e300", Epoch.from_days_since_1950(1e300, TS.UTC)),
    ("beyond 1e11 days", Epoch.from_days_since_1950(1.0000001e11, TS.UTC)),
    ("before -1e11 days", Epoch.from_days_since_1950(-1.0000001e11, TS.UTC)),
    ("year -1", Epoch.from_days_since_1950(ds50_of_date(0, 1, 1) - 0.5, TS.UTC)),
    ("second of 4e72", Epoch.from_iso("2024-01-01T00:00:4e72", TS.UTC)),
    ("sum past the largest float", Epoch.from_days_since_1950(1.7e308, TS.UTC) + TimeSpan.from_days(1.7e308)),
]


@pytest.mark.parametrize("name, epoch", NO_ISO_TEXT, ids=[c[0] for c in NO_ISO_TEXT])
def test_epoch_without_a_calendar_date_writes_no_text(name, epoch):
    # No text is written that would not read back: the ISO text of a count with no
    # calendar date used to be "0000-00-00T00:00:   nan", its DTG texts empty.
    for method in (epoch.to_iso, epoch.to_datetime):
        with pytest.raises(ValueError, match=r"^Epoch \{ days_since_1950: .* \} has no ISO text: "):
            method()
    for form in ("15", "17", "19", "20"):
        years = "1957-2056" if form == "15" else "0000-9999"
        why = f"the count is not finite or outside years {years}$"
        with pytest.raises(ValueError, match=f"has no DTG{form} text: {why}"):
            getattr(epoch, "to_dtg_" + form)()


@pytest.mark.parametrize(
    "date, has_dtg",
    [((0, 1, 1), True), ((9999, 12, 31), True), ((10000, 1, 1), False), ((273792650, 9, 12), False)],
)
def test_epochs_at_the_ends_of_the_calendar_write_texts_that_read_back(date, has_dtg):
    count = ds50_of_date(*date)
    e = Epoch.from_days_since_1950(count, TS.UTC)
    iso = e.to_iso()
    assert iso == "{:04}-{:02}-{:02}T00:00:00.000".format(*date)
    assert Epoch.from_iso(iso, TS.UTC).days_since_1950 == count
    for form in ("17", "19", "20"):
        if has_dtg:
            assert Epoch.from_dtg(getattr(e, "to_dtg_" + form)(), TS.UTC).days_since_1950 == count
        else:
            with pytest.raises(ValueError, match=f"has no DTG{form} text"):
                getattr(e, "to_dtg_" + form)()


@pytest.mark.parametrize(
    "iso, dtg15",
    [
        ("1953-06-01T00:00:00", None),  # "53152..." would read back as 2053
        ("1956-12-31T23:59:59.999", None),
        ("1957-01-01T00:00:00", "57001000000.000"),
        ("2056-12-31T23:59:59.999", "56366235959.999"),
        ("2057-01-01T00:00:00", None),
        ("2124-07-08T09:10:11.125", None),
    ],
)
def test_dtg15_only_for_the_years_its_two_digits_read_back_as(iso, dtg15):
    e = Epoch.from_iso(iso, TS.UTC)
    if dtg15 is None:
        with pytest.raises(ValueError, match=r"^Epoch \{ days_since_1950: .* \} has no DTG15 text: .* 1957-2056$"):
            e.to_dtg_15()
    else:
        assert e.to_dtg_15() == dtg15
        assert Epoch.from_dtg(dtg15, TS.UTC).days_since_1950 == pytest.approx(ds50(iso), abs=1e-9)
    # the four-digit forms hold the same instant
    assert Epoch.from_dtg(e.to_dtg_20(), TS.UTC).days_since_1950 == pytest.approx(ds50(iso), abs=1e-9)
