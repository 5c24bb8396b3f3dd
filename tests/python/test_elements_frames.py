"""CartesianState.to_frame against published values (Vallado et al. 2006) and astropy.

References:
- Vallado, Crawford, Hujsak, Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753,
  the TEME example at 2004-04-06 07:51:28.386009 UTC with UT1-UTC = -0.4399619 s,
  TAI-UTC = 32 s, xp = -0.140682", yp = 0.333309".
- astropy's TEME -> ITRS (GMST 1982 rotation, then polar motion) with polar motion and
  UT1-UTC set to zero, which is the Earth-fixed frame without polar motion (EFG).
"""

import datetime
import json
import math
import warnings

import numpy as np
import pytest

from orvantis._orvantis.elements import CartesianState, CartesianVector
from orvantis._orvantis.enums import KeplerianType as KT
from orvantis._orvantis.enums import ReferenceFrame as RF
from orvantis._orvantis.enums import TimeSystem as TS
from orvantis._orvantis.time import Epoch

FRAMES = ["TEME", "EFG", "ECR", "J2000"]


def ds50(when):
    """Days since 1950 January 0.0 of a naive UTC datetime."""
    delta = when - datetime.datetime(1950, 1, 1)
    return 1.0 + delta.days + (delta.seconds + delta.microseconds * 1e-6) / 86400.0


VALLADO_DAYS = ds50(datetime.datetime(2004, 4, 6, 7, 51, 28, 386009))
VALLADO_TEME = ([5094.18016210, 6127.64465950, 6380.34453270], [-4.746131487, 0.785818041, 5.531931288])
VALLADO_ITRF = ([-1033.4793830, 7901.2952754, 6380.3565958], [-3.225636520, -2.872451450, 5.531924446])
VALLADO_J2000 = [5102.5096, 6123.01152, 6378.1363]

VALLADO_EOP = (
    "# date TAI-UTC UT1-UTC xp yp\n"
    "2004-04-06 32 -0.4399619 -0.140682 0.333309\n"
    "2004-04-07 32 -0.4399619 -0.140682 0.333309\n"
)

# Runs in a fresh interpreter started with SAAL_ASSET_DIRECTORY: for every case
# [days, r, v, [frame_0, frame_1, ...]] the state given in frame_0 is converted along the
# path of frames; prints the final [r, v] of each case as JSON.
CONVERT = """
import json
from orvantis._orvantis.elements import CartesianState, CartesianVector
from orvantis._orvantis.enums import ReferenceFrame as RF, TimeSystem as TS
from orvantis._orvantis.time import Epoch
out = []
for days, r, v, path in json.loads(CASES):
    s = CartesianState(Epoch.from_days_since_1950(days, TS.UTC), CartesianVector(*r), CartesianVector(*v),
                       getattr(RF, path[0]))
    for frame in path[1:]:
        s = s.to_frame(getattr(RF, frame))
        assert s.frame == getattr(RF, frame)
    p, w = s.position, s.velocity
    out.append([[p.x, p.y, p.z], [w.x, w.y, w.z]])
print(json.dumps(out))
"""


def convert_in_subprocess(run_py, asset_dir, cases):
    code = "CASES = " + repr(json.dumps(cases)) + "\n" + CONVERT
    proc = run_py(code, env={"SAAL_ASSET_DIRECTORY": str(asset_dir)})
    return [(np.array(r), np.array(v)) for r, v in json.loads(proc.stdout)]


@pytest.fixture
def vallado_assets(tmp_path):
    (tmp_path / "time_constants.dat").write_text(VALLADO_EOP)
    return tmp_path


def state(r, v, frame=RF.TEME, days=VALLADO_DAYS, system=TS.UTC):
    return CartesianState(Epoch.from_days_since_1950(days, system), CartesianVector(*r), CartesianVector(*v), frame)


def vec(v):
    return np.array([v.x, v.y, v.z])


def test_vallado_example_with_its_earth_orientation(run_py, vallado_assets):
    r, v = VALLADO_TEME
    (ecr_r, ecr_v), (j2k_r, _), (back_r, back_v) = convert_in_subprocess(
        run_py,
        vallado_assets,
        [
            [VALLADO_DAYS, r, v, ["TEME", "ECR"]],
            [VALLADO_DAYS, r, v, ["TEME", "J2000"]],
            [VALLADO_DAYS, *VALLADO_ITRF, ["ECR", "TEME"]],
        ],
    )
    # 1 cm. Of the 8.6 mm found in x, all but 0.01 mm is the published value's own offset
    # from ERFA's GMST 1982 rotation of the same TEME vector.
    assert np.abs(ecr_r - VALLADO_ITRF[0]).max() < 1e-5
    # 0.1 mm/s: the published velocity also scales the Earth rate by the length of day
    assert np.abs(ecr_v - VALLADO_ITRF[1]).max() < 1e-7
    assert np.abs(j2k_r - VALLADO_J2000).max() < 1e-3  # 1 m; the published value has 0.1 mm digits
    assert np.abs(back_r - r).max() < 1e-5
    assert np.abs(back_v - v).max() < 1e-7


def astropy_teme_to_itrs_without_eop(when, r, v):
    """TEME -> ITRS by astropy with UT1 = UTC and zero polar motion. The active Earth
    orientation table is replaced by one of zeros covering 1948 to 2058, so neither the
    bundled IERS-B values nor astropy's default polar motion outside a table's span apply."""
    import astropy.units as u
    from astropy.coordinates import ITRS, TEME, CartesianDifferential, CartesianRepresentation
    from astropy.coordinates.builtin_frames.utils import get_polar_motion
    from astropy.table import QTable
    from astropy.time import Time
    from astropy.utils import iers

    iers.conf.auto_download = False
    mjd = np.arange(32900.0, 73000.0, 1.0)
    zero = np.zeros_like(mjd)
    table = iers.IERS_B(QTable({"MJD": mjd * u.d, "PM_x": zero * u.arcsec, "PM_y": zero * u.arcsec,
                                "UT1_UTC": zero * u.s}))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # ERFA's "dubious year" beyond the leap-second table
        t = Time(when, scale="utc")
        t.delta_ut1_utc = 0.0
        with iers.earth_orientation_table.set(table):
            assert get_polar_motion(t) == (0.0, 0.0)
            rep = CartesianRepresentation(r * u.km, differentials=CartesianDifferential(v * u.km / u.s))
            itrs = TEME(rep, obstime=t).transform_to(ITRS(obstime=t))
            return itrs.cartesian.xyz.to_value(u.km), itrs.velocity.d_xyz.to_value(u.km / u.s)


TEME_CASES = [
    (datetime.datetime(2004, 4, 6, 7, 51, 28, 386009), VALLADO_TEME),
    (datetime.datetime(1975, 2, 28, 23, 0, 0), ([-6500.0, 1200.0, 300.0], [-0.5, -6.9, 3.1])),
    (datetime.datetime(1999, 12, 31, 23, 59, 30), ([42164.0, 10.0, -5.0], [0.0, 3.0747, 0.01])),
    (datetime.datetime(2024, 7, 1, 12, 0, 0), ([1000.0, -6800.0, 1500.0], [7.2, 1.1, 1.9])),
    (datetime.datetime(2049, 6, 15, 3, 30, 0), ([-20000.0, -15000.0, 12000.0], [1.2, -2.4, -1.3])),
]


def test_teme_to_efg_matches_astropy_without_earth_orientation(run_py, tmp_path):
    cases = [[ds50(when), r, v, ["TEME", "EFG"]] for when, (r, v) in TEME_CASES]
    ours = convert_in_subprocess(run_py, tmp_path, cases)  # empty asset directory: UT1 = UTC
    for (when, (r, v)), (our_r, our_v) in zip(TEME_CASES, ours):
        want_r, want_v = astropy_teme_to_itrs_without_eop(when, np.array(r), np.array(v))
        assert np.abs(our_r - want_r).max() < 1e-6, when  # 1 mm (the day count resolves ~1 us)
        # 1 mm/s: astropy differentiates the rotation numerically at the GMST rate; the
        # Earth rate of the TEME velocity transformation (Vallado 2006) is 7.292115146706979e-5
        # rad/s, 7e-12 rad/s below it (0.3 mm/s at geostationary distance)
        assert np.abs(our_v - want_v).max() < 1e-6, when


PAIRS = [(a, b) for a in FRAMES for b in FRAMES if a != b]


def test_conversions_compose_and_invert(run_py, vallado_assets):
    """With polar motion and UT1-UTC loaded (ECR differs from EFG), every conversion a -> b
    equals a -> c -> b through each other frame c, and b -> a takes it back."""
    r, v = VALLADO_TEME
    cases, kinds = [], []
    for a, b in PAIRS:
        cases.append([VALLADO_DAYS, r, v, ["TEME", a]])
        kinds.append(("start", a, b, None))
        cases.append([VALLADO_DAYS, r, v, ["TEME", a, b]])
        kinds.append(("direct", a, b, None))
        cases.append([VALLADO_DAYS, r, v, ["TEME", a, b, a]])
        kinds.append(("back", a, b, None))
        for c in FRAMES:
            if c not in (a, b):
                cases.append([VALLADO_DAYS, r, v, ["TEME", a, c, b]])
                kinds.append(("via", a, b, c))
    results = dict(zip(kinds, convert_in_subprocess(run_py, vallado_assets, cases)))
    ecr, efg = results[("direct", "TEME", "ECR", None)], results[("direct", "TEME", "EFG", None)]
    assert np.abs(ecr[0] - efg[0]).max() > 1e-3  # polar motion is on (metres at this epoch)
    for (kind, a, b, c), (pos, vel) in results.items():
        if kind == "start":
            continue
        want_pos, want_vel = results[("start", a, b, None)] if kind == "back" else results[("direct", a, b, None)]
        assert np.abs(pos - want_pos).max() < 1e-8, (kind, a, b, c)
        assert np.abs(vel - want_vel).max() < 1e-11, (kind, a, b, c)
        assert np.linalg.norm(pos) == pytest.approx(np.linalg.norm(r), rel=1e-13)


@pytest.mark.parametrize("frame", FRAMES)
@pytest.mark.parametrize("system", [TS.UTC, TS.TAI, TS.TT])
def test_own_frame_is_an_exact_copy(frame, system):
    s = state([1.5, -2.25, 1e-300], [math.inf, -0.0, 7.0], getattr(RF, frame), days=123.456, system=system)
    c = s.to_frame(getattr(RF, frame))
    assert c is not s and c.frame == getattr(RF, frame)
    assert (c.epoch.days_since_1950, c.epoch.time_system) == (123.456, system)
    assert tuple(vec(c.position)) == (1.5, -2.25, 1e-300)
    assert tuple(vec(c.velocity)) == (math.inf, -0.0, 7.0)


def test_time_system_of_the_epoch_is_carried_not_used():
    r, v = VALLADO_TEME
    utc = state(r, v).to_frame(RF.ECR)
    tai = state(r, v, system=TS.TAI).to_frame(RF.ECR)
    assert tuple(vec(tai.position)) == tuple(vec(utc.position))
    assert tuple(vec(tai.velocity)) == tuple(vec(utc.velocity))
    assert tai.epoch.time_system == TS.TAI and tai.epoch.days_since_1950 == VALLADO_DAYS


def test_to_keplerian_keeps_frame_and_epoch_and_is_osculating():
    r, v = VALLADO_TEME
    efg = state(r, v).to_frame(RF.EFG)
    k = efg.to_keplerian()
    assert k.frame == RF.EFG and k.type == KT.Osculating
    assert k.epoch.days_since_1950 == VALLADO_DAYS
    # EFG elements differ from TEME ones: the velocity is the Earth-relative one
    assert k.semi_major_axis != pytest.approx(state(r, v).to_keplerian().semi_major_axis, rel=1e-6)
