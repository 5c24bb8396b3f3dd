// SGP4 initialisation: epoch quantities, recovery of the Brouwer mean motion, secular rates
// and drag coefficients, and the deep-space set-up for periods of 225 min and more.
//
// Reference: Hoots & Roehrich, Spacetrack Report No. 3 (1980), sections 6 and 10; Vallado,
// Crawford, Hujsak & Kelso, AIAA 2006-6753, routines initl and sgp4init; the Greenwich angle
// at epoch in the AFSPC form (opsmode 'a') or the IAU-82 one (opsmode 'i').
// Units: Earth radii, minutes, radians.
#include <cmath>

#include "core/sgp4_constants.h"
#include "core/sgp4_model.h"

namespace saalengine::sgp4 {
namespace {

// Greenwich sidereal angle (rad, [0, 2 pi)) at a UTC day count from 1950 Jan 0.0, in the
// form of the AFSPC code: linear in days from 1970 Jan 0.0 with a small quadratic term
// (Vallado et al. 2006, initl, opsmode 'a').
double afspc_gst(double epoch_ds50) {
  const double ts70 = epoch_ds50 - 7305.0;
  const double ds70 = std::floor(ts70 + 1.0e-8);
  const double tfrac = ts70 - ds70;
  constexpr double c1 = 1.72027916940703639e-2;
  constexpr double thgr70 = 1.7321343856509374;
  constexpr double fk5r = 5.07551419432269442e-15;
  constexpr double c1p2p = c1 + kTwoPi;
  double gsto = std::fmod(thgr70 + c1 * ds70 + c1p2p * tfrac + ts70 * ts70 * fk5r, kTwoPi);
  if (gsto < 0.0) gsto += kTwoPi;
  return gsto;
}

// Greenwich mean sidereal angle (rad, [0, 2 pi)) of the IAU-82 expression at a UT1 Julian
// date (Vallado et al. 2006, gstime; opsmode 'i').
double iau82_gst(double jd_ut1) {
  const double tut1 = (jd_ut1 - 2451545.0) / 36525.0;
  const double sec = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                     (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;
  double g = std::fmod(sec * kDeg2Rad / 240.0, kTwoPi);
  if (g < 0.0) g += kTwoPi;
  return g;
}

bool finite(const Elements& e) {
  return std::isfinite(e.epoch_ds50) && std::isfinite(e.n_rev_day) && std::isfinite(e.ecc) &&
         std::isfinite(e.incl_deg) && std::isfinite(e.node_deg) && std::isfinite(e.argp_deg) &&
         std::isfinite(e.mean_anom_deg) && std::isfinite(e.bstar);
}

}  // namespace

double Propagator::semi_major_axis_km() const { return ao_ * kEarthRadiusKm; }

int Propagator::init(const Elements& el, Propagator* out, Mode mode) {
  *out = Propagator{};
  if (!finite(el)) return kNonFinite;
  if (!(el.ecc >= 0.0 && el.ecc < 1.0)) return kMeanEccentricity;
  if (!(el.n_rev_day > 0.0)) return kMeanMotion;

  Propagator& p = *out;
  p.epoch_ds50_ = el.epoch_ds50;
  p.ecco_ = el.ecc;
  p.inclo_ = el.incl_deg * kDeg2Rad;
  p.nodeo_ = el.node_deg * kDeg2Rad;
  p.argpo_ = el.argp_deg * kDeg2Rad;
  p.mo_ = el.mean_anom_deg * kDeg2Rad;
  p.bstar_ = el.bstar;
  const double n_in = el.n_rev_day / kRevPerDayToRadPerMin;

  // Epoch quantities (initl).
  const double eccsq = p.ecco_ * p.ecco_;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(p.inclo_);
  const double cosio2 = cosio * cosio;

  // Brouwer mean motion from the Kozai one (Spacetrack Report No. 3, eq. of a1, delta1,
  // a0, delta0, n0'').
  if (el.n_is_brouwer) {
    p.no_ = n_in;
  } else {
    const double ak = std::pow(kXke / n_in, kTwoThirds);
    const double d1 = 0.75 * kJ2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    p.no_ = n_in / (1.0 + del);
  }

  p.ao_ = std::pow(kXke / p.no_, kTwoThirds);
  const double sinio = std::sin(p.inclo_);
  p.sinio_ = sinio;
  p.cosio_ = cosio;
  const double po = p.ao_ * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  p.con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = p.ao_ * (1.0 - p.ecco_);
  p.gsto_ = mode == Mode::kAfspc ? afspc_gst(p.epoch_ds50_)
                                 : iau82_gst(p.epoch_ds50_ + 2433281.5);

  // Drag parameters: s and (q0 - s)^4, altered for perigees below 156 km.
  const double ss = kS0Km / kEarthRadiusKm + 1.0;
  const double qzms2ttemp = (kQ0Km - kS0Km) / kEarthRadiusKm;
  const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;
  p.simple_ = rp < (220.0 / kEarthRadiusKm + 1.0);
  double sfour = ss;
  double qzms24 = qzms2t;
  const double perige = (rp - 1.0) * kEarthRadiusKm;
  if (perige < 156.0) {
    sfour = perige - 78.0;
    if (perige < 98.0) sfour = 20.0;
    const double qzms24temp = (120.0 - sfour) / kEarthRadiusKm;
    qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
    sfour = sfour / kEarthRadiusKm + 1.0;
  }
  const double pinvsq = 1.0 / posq;

  const double tsi = 1.0 / (p.ao_ - sfour);
  p.eta_ = p.ao_ * p.ecco_ * tsi;
  const double etasq = p.eta_ * p.eta_;
  const double eeta = p.ecco_ * p.eta_;
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4.0);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 =
      coef1 * p.no_ *
      (p.ao_ * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
       0.375 * kJ2 * tsi / psisq * p.con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  p.cc1_ = p.bstar_ * cc2;
  double cc3 = 0.0;
  if (p.ecco_ > 1.0e-4) cc3 = -2.0 * coef * tsi * kJ3OverJ2 * p.no_ * sinio / p.ecco_;
  p.x1mth2_ = 1.0 - cosio2;
  p.cc4_ = 2.0 * p.no_ * coef1 * p.ao_ * omeosq *
           (p.eta_ * (2.0 + 0.5 * etasq) + p.ecco_ * (0.5 + 2.0 * etasq) -
            kJ2 * tsi / (p.ao_ * psisq) *
                (-3.0 * p.con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                 0.75 * p.x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) *
                     std::cos(2.0 * p.argpo_)));
  p.cc5_ = 2.0 * coef1 * p.ao_ * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

  // Secular rates from J2 and J4.
  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * kJ2 * pinvsq * p.no_;
  const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
  const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * p.no_;
  p.mdot_ = p.no_ + 0.5 * temp1 * rteosq * p.con41_ +
            0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
  p.argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
               temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
  const double xhdot1 = -temp1 * cosio;
  p.nodedot_ = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) *
                            cosio;
  p.omgcof_ = p.bstar_ * cc3 * std::cos(p.argpo_);
  p.xmcof_ = 0.0;
  if (p.ecco_ > 1.0e-4) p.xmcof_ = -kTwoThirds * coef * p.bstar_ / eeta;
  p.nodecf_ = 3.5 * omeosq * xhdot1 * p.cc1_;
  p.t2cof_ = 1.5 * p.cc1_;
  // The J3 long-period coefficients; 1 + cos i is floored for retrograde equatorial orbits.
  const double opc = std::fabs(cosio + 1.0) > 1.5e-12 ? 1.0 + cosio : 1.5e-12;
  p.xlcof_ = -0.25 * kJ3OverJ2 * sinio * (3.0 + 5.0 * cosio) / opc;
  p.aycof_ = -0.5 * kJ3OverJ2 * sinio;
  const double delmotemp = 1.0 + p.eta_ * std::cos(p.mo_);
  p.delmo_ = delmotemp * delmotemp * delmotemp;
  p.sinmao_ = std::sin(p.mo_);
  p.x7thm1_ = 7.0 * cosio2 - 1.0;

  if (kTwoPi / p.no_ >= kDeepSpacePeriodMin) {
    p.deep_ = true;
    p.simple_ = true;
    const DeepSpaceEpoch e{p.epoch_ds50_, p.ecco_, p.inclo_, p.nodeo_, p.argpo_, p.mo_,
                           p.no_, p.mdot_, p.argpdot_, p.nodedot_, p.gsto_,
                           mode == Mode::kAfspc};
    deep_space_init(e, &p.ds_);
  }

  if (!p.simple_) {
    const double cc1sq = p.cc1_ * p.cc1_;
    p.d2_ = 4.0 * p.ao_ * tsi * cc1sq;
    const double temp = p.d2_ * tsi * p.cc1_ / 3.0;
    p.d3_ = (17.0 * p.ao_ + sfour) * temp;
    p.d4_ = 0.5 * temp * p.ao_ * tsi * (221.0 * p.ao_ + 31.0 * sfour) * p.cc1_;
    p.t3cof_ = p.d2_ + 2.0 * cc1sq;
    p.t4cof_ = 0.25 * (3.0 * p.d3_ + p.cc1_ * (12.0 * p.d2_ + 10.0 * cc1sq));
    p.t5cof_ = 0.2 * (3.0 * p.d4_ + 12.0 * p.cc1_ * p.d3_ + 6.0 * p.d2_ * p.d2_ +
                      15.0 * cc1sq * (2.0 * p.d2_ + cc1sq));
  }

  // Propagation to epoch: element sets that fail here (codes 1-4) are refused. A radius
  // below the surface at epoch (code 6) is not: the state is still defined and every
  // propagation reports it (the published algorithm dropped its epoch sub-orbital check,
  // code 5, for the same reason).
  double r[3], v[3];
  const int rc = p.propagate(0.0, r, v, nullptr);
  if (rc != kOk && rc != kDecayed) {
    *out = Propagator{};
    return rc;
  }
  return kOk;
}

}  // namespace saalengine::sgp4
