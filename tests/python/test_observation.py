"""Observation: intake of the sensor and B3 fixture files (directions checked against
ERFA: eraAe2hd with IAU 1982 sidereal time for azimuth/elevation cards, IAU 1976/1980
precession-nutation for J2000 cards), the noise and presence rules, failures as ValueError,
log records, and the attribute conventions of the Python class."""
import math
import os
import sys

import erfa
import pytest

from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.estimation import Observation
from orvantis._orvantis.time import Epoch

DATA = os.path.join(os.path.dirname(__file__), "..", "data", "obs")
SENSORS = os.path.join(DATA, "sensors.txt")
CARDS = os.path.join(DATA, "observations.b3")
EPOCH = 27089.5  # 2024-03-01 12:00 UTC
ISS_LINES = (
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537",
)
DS50_JD = 2433281.5
WGS72 = (6378.135, 1.0 / 298.26)


def read():
    return {o.observed_satellite_id: o for o in Observation.from_saal_files(SENSORS, CARDS)}


def gmst():
    # IAU 1982 GMST of the UT1 count that the libraries' time constants give.
    ut1 = Epoch.from_days_since_1950(EPOCH, TimeSystem.UTC).to_system(TimeSystem.UT1)
    return erfa.gmst82(DS50_JD, ut1.days_since_1950)


def az_el_to_teme(az, el, lat, lon):
    ha, dec = erfa.ae2hd(math.radians(az), math.radians(el), math.radians(lat))
    return math.degrees(erfa.anp(gmst() + math.radians(lon) - ha)), math.degrees(dec)


def j2000_to_teme(ra, dec):
    tt = EPOCH + (37.0 + 32.184) / 86400.0
    v = erfa.s2c(math.radians(ra), math.radians(dec))
    tod = erfa.pnm80(DS50_JD, tt) @ v
    r, d = erfa.c2s(tod)
    return math.degrees(erfa.anp(r - erfa.eqeq94(DS50_JD, tt))), math.degrees(d)


def angle_diff(a, b):
    return math.remainder(a - b, 360.0)


def test_cards_in_order_and_skipped_ones_left_out():
    obs = Observation.from_saal_files(SENSORS, CARDS)
    assert [o.observed_satellite_id for o in obs] == [
        "11111", "22222", "33333", "44444", "55555", "55556", "66666",
        "66667", "66668", "66669", "77777", "88881", "88882", "88888",
    ]
    for o in obs:
        assert o.epoch.time_system == TimeSystem.UTC
        assert o.epoch.days_since_1950 == pytest.approx(EPOCH, abs=1e-10)
        assert len(o.id) == 36
    assert len({o.id for o in obs}) == len(obs)


@pytest.mark.parametrize(
    "satellite, az, el, lat, lon",
    [
        ("22222", 123.4567, 45.1234, 40.0, -105.0),
        ("33333", 90.0, 30.0, -30.0, 20.0),
        ("44444", 200.0, 60.0, 40.0, -105.0),
        ("88888", 10.0, 50.0, 12.0, 12.0),
    ],
)
def test_azimuth_elevation_cards(satellite, az, el, lat, lon):
    o = read()[satellite]
    ra, dec = az_el_to_teme(az, el, lat, lon)
    assert angle_diff(o.right_ascension, ra) == pytest.approx(0.0, abs=1e-9)
    assert o.declination == pytest.approx(dec, abs=1e-9)


@pytest.mark.parametrize("satellite, ra, dec", [("66666", 97.5, 20.5), ("88882", 30.0, 30.0)])
def test_j2000_cards(satellite, ra, dec):
    o = read()[satellite]
    want_ra, want_dec = j2000_to_teme(ra, dec)
    assert angle_diff(o.right_ascension, want_ra) == pytest.approx(0.0, abs=1e-8)
    assert o.declination == pytest.approx(want_dec, abs=1e-8)


def test_card_position_of_type_8():
    # The card's own Earth-fixed sensor position (1000, -5000, 3500) km.
    o = read()["88881"]
    lon, lat, _ = erfa.gc2gde(*WGS72, [1000.0, -5000.0, 3500.0])
    ra, dec = az_el_to_teme(45.0, 10.0, math.degrees(lat), math.degrees(lon))
    assert angle_diff(o.right_ascension, ra) == pytest.approx(0.0, abs=1e-9)
    assert o.declination == pytest.approx(dec, abs=1e-9)


@pytest.mark.parametrize(
    "satellite, range_, range_rate, rates, ra_dec_zero",
    [
        ("11111", None, 2.5, False, True),       # range rate only
        ("33333", None, None, False, False),     # sensor without range sigma: range dropped
        ("44444", 1500.0, -1.23456, False, False),
        ("55555", 3000.0, 0.5, True, False),
        ("55556", None, None, True, False),      # rates kept without rate sigmas
        ("66667", None, None, False, False),     # blank optional range stays absent
        ("77777", 5000.0, None, False, True),    # range only
        ("88881", None, None, False, False),
        ("88882", 2000.0, None, False, False),
        ("88888", 800.0, None, False, False),
    ],
)
def test_presence_of_range_range_rate_and_rates(satellite, range_, range_rate, rates, ra_dec_zero):
    o = read()[satellite]
    if range_ is None:
        assert o.range is None
    else:
        assert o.range == pytest.approx(range_, rel=1e-12)
    if range_rate is None:
        assert o.range_rate is None
    else:
        assert o.range_rate == pytest.approx(range_rate, abs=1e-12)
    assert (o.right_ascension_rate is not None) == rates
    assert (o.declination_rate is not None) == rates
    if ra_dec_zero:
        assert (o.right_ascension, o.declination) == (0.0, 0.0)


@pytest.mark.parametrize(
    "sensor_file, card_file, message",
    [
        ("absent.txt", "observations.b3", "cannot open sensor file"),
        ("bad_sensors.txt", "observations.b3", "'abc' is not a number"),
        ("sensors.txt", "absent.b3", "Error loading B3 file: "),
        ("sensors.txt", "truncated.b3", "Error loading B3 file: "),
        ("sensors.txt", "letters.b3", "Error loading B3 file: "),
    ],
)
def test_bad_files_raise_value_error_and_leave_the_stores_empty(sensor_file, card_file, message):
    sensor_path = os.path.join(DATA, sensor_file)
    card_path = os.path.join(DATA, card_file)
    with pytest.raises(ValueError) as e:
        Observation.from_saal_files(sensor_path, card_path)
    assert message in str(e.value)
    if message.startswith("Error loading B3 file"):
        assert str(e.value) == "Error loading B3 file: " + card_path
    # Nothing of the failed call lingers: the next call reads exactly the fixture.
    assert len(Observation.from_saal_files(SENSORS, CARDS)) == 14


def _with_line_ends(path, tmp_path, ends):
    """A copy of the file whose lines end in turn with each of `ends`."""
    lines = open(path, "rb").read().split(b"\n")[:-1]
    out = tmp_path / os.path.basename(path)
    out.write_bytes(b"".join(line + ends[i % len(ends)] for i, line in enumerate(lines)))
    return str(out)


@pytest.mark.parametrize("ends", [(b"\r",), (b"\r", b"\n", b"\r\n")], ids=["CR", "mixed"])
def test_files_with_cr_line_ends_read_as_with_lf(tmp_path, ends):
    # The sensor file starts with a comment line: read as one line, it would hide every sensor.
    assert open(SENSORS).read().startswith("#")
    want = Observation.from_saal_files(SENSORS, CARDS)
    got = Observation.from_saal_files(_with_line_ends(SENSORS, tmp_path, ends),
                                      _with_line_ends(CARDS, tmp_path, ends))
    assert [o.observed_satellite_id for o in got] == [o.observed_satellite_id for o in want]
    for g, w in zip(got, want):
        assert (g.sensor.id, g.sensor.name, g.sensor.angular_noise) == (w.sensor.id, w.sensor.name, w.sensor.angular_noise)
        assert (g.right_ascension, g.declination, g.range) == (w.right_ascension, w.declination, w.range)


def test_argument_types():
    with pytest.raises(TypeError, match="argument 'sensor_file'"):
        Observation.from_saal_files(1, CARDS)
    with pytest.raises(TypeError, match="argument 'observation_file'"):
        Observation.from_saal_files(SENSORS, None)


def test_warnings_and_debug_records_reach_logging(run_py):
    proc = run_py(
        f"""
        import logging
        records = []
        class Keep(logging.Handler):
            def emit(self, record):
                records.append((record.name, record.levelname, record.getMessage()))
        logging.getLogger().addHandler(Keep())
        logging.getLogger().setLevel(logging.DEBUG)
        from orvantis._orvantis.estimation import Observation
        Observation.from_saal_files({SENSORS!r}, {CARDS!r})
        for r in records:
            print("|".join(r))
        """
    )
    lines = [l.split("|") for l in proc.stdout.splitlines()]
    mine = [l for l in lines if l[0] == "orvantis.estimation.observation"]
    warnings = [l[2] for l in mine if l[1] == "WARNING"]
    assert warnings == [
        "Skipping observation from tracked sensor 999",
        "Skipping observation from sensor 103 with missing position",
        "Skipping observation from sensor 104 with missing position",
    ]
    debug = [l[2] for l in mine if l[1] == "DEBUG"]
    assert "Processing type 6 observation from sensor 101" in debug
    assert "Set range to 1500.000 ± 0.020 km" in debug
    assert "Set range rate to -1.235 ± 0.001 km/s" in debug


def test_setters_and_derived_values():
    o = read()["44444"]
    o.range = None
    assert o.range is None
    o.range = 1234.5
    assert o.range == 1234.5
    o.range_rate = None
    assert o.range_rate is None
    o.right_ascension = 12.5
    o.declination = -3.25
    assert (o.right_ascension, o.declination) == (12.5, -3.25)
    o.observed_satellite_id = None
    assert o.observed_satellite_id is None
    o.observed_satellite_id = "sat-1"
    assert o.observed_satellite_id == "sat-1"
    o.id = "mine"
    assert o.id == "mine"


def test_getters_return_copies():
    o = read()["44444"]
    e = o.epoch
    assert e.days_since_1950 == pytest.approx(EPOCH, abs=1e-10)
    assert o.epoch is not e


@pytest.mark.parametrize(
    "name", ["id", "right_ascension", "declination", "range", "range_rate", "observed_satellite_id"]
)
def test_deleting_attributes(name):
    o = read()["44444"]
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(o, name)


@pytest.mark.parametrize("name", ["epoch", "right_ascension_rate", "declination_rate"])
def test_read_only_attributes(name):
    o = read()["55555"]
    with pytest.raises(AttributeError):
        setattr(o, name, 1.0)


def test_setter_types():
    o = read()["44444"]
    with pytest.raises(TypeError, match="argument 'id'"):
        o.id = 5
    with pytest.raises(TypeError, match="argument 'right_ascension'"):
        o.right_ascension = "north"
    with pytest.raises(TypeError, match="argument 'range'"):
        o.range = "far"


def test_estimation_submodule():
    import orvantis._orvantis as native

    est = sys.modules["orvantis._orvantis.estimation"]
    assert est is native.estimation
    order = ["Observation", "ObservationResidual", "BatchLeastSquares", "Covariance",
             "ObservationAssociation", "ObservationCollection", "CollectionAssociationReport"]
    present = [n for n in est.__all__ if n in order]
    assert present == [n for n in order if n in present]
    assert {"Observation", "Covariance", "ObservationCollection"} <= set(present)


def test_intake_and_tle_cycles_keep_memory_flat(run_py, tmp_path):
    """Observation intake fills and empties the engine's observation and sensor stores and
    takes a key per card; a TLE loaded after each intake gets a key thousands further on.
    Memory must stay flat over the cycles (resident size from /proc/self/statm)."""
    with open(CARDS) as f:
        cards = [line.rstrip("\n") for line in f if line.strip()]
    big = tmp_path / "many.b3"
    big.write_text("\n".join(cards * (4100 // len(cards) + 1)) + "\n")
    proc = run_py(
        f"""
        import logging, os
        logging.disable(logging.CRITICAL)
        from orvantis.estimation import Observation
        from orvantis.elements import TLE
        LINES = {ISS_LINES!r}

        def rss_kib():
            return int(open("/proc/self/statm").read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024

        def cycles(n):
            for _ in range(n):
                obs = Observation.from_saal_files({SENSORS!r}, {str(big)!r})
                tle = TLE.from_lines(*LINES)
                tle.get_state_at_epoch(tle.epoch)
                del obs, tle

        cycles(30)
        before = rss_kib()
        cycles(200)
        print(before, rss_kib())
        """
    )
    before, after = (int(x) for x in proc.stdout.split())
    # A 32 KB table block kept per cycle (the keys move on by over 4,096 each time) would
    # add 6 MB.
    assert after - before < 3 * 1024, (before, after)
