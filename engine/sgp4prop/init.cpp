// Sgp4InitSat, Sgp4RemoveSat: element sets of the libtle store -> SGP4 propagators.
//
// Element-set array positions used (saalengine/tle.h): 0 satellite number, 1 epoch (ds50
// UTC), 5 type, 20 i, 21 node, 22 e, 23 argp, 24 M (deg), 25 mean motion (rev/day), and
//   type 0  Kozai mean motion, B* at 4;
//   type 2  Brouwer mean motion, B* at 4;
//   type 4  Brouwer mean motion, B* = B-term (32) / 12.741621, AGOM (38, m^2/kg = Cr A/m)
//           driving the radiation-pressure model (srp.cpp);
//   type 6  osculating elements at the epoch (mean motion of the osculating a): converted
//           to SGP4 mean elements (osc_to_mean.h, at the set's epoch), then propagated as
//           type 2 with B* = position 2 / 12.741621 and AGOM = position 4.
// The mean-motion derivatives (2, 3 of types 0 and 2) are not used by SGP4.
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/guard.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"
#include "sgp4prop/osc_to_mean.h"
#include "sgp4prop/satellite.h"

namespace {
using namespace saalengine;
using namespace saalengine::sgp4prop;

constexpr double kBstarScale = 12.741621;
// A type 6 set whose conversion leaves a state mismatch above this is refused.
constexpr double kOscAcceptRelative = 1.0e-6;

const char* kFn = "Sgp4InitSat";

// Fills s->prop and s->srp from s->xa, or returns a status with the last error set.
int build(Satellite* s) {
  const double* xa = s->xa;
  sgp4::Elements el{s->epoch_ds50, xa[25], true, xa[22], xa[20], xa[21], xa[23], xa[24], 0.0};
  double agom = 0.0;
  char text[SAAL_TEXT_LEN + 1];
  switch (s->type) {
    case 0:
      el.n_is_brouwer = false;
      el.bstar = xa[4];
      break;
    case 2:
      el.bstar = xa[4];
      break;
    case 4:
      el.bstar = xa[32] / kBstarScale;
      agom = xa[38];
      break;
    case 6: {
      if (!(xa[25] > 0.0)) {
        std::snprintf(text, sizeof text,
                      "osculating element set (type 6): mean motion %.9g rev/day is not positive",
                      xa[25]);
        set_sat_error(kFn, *s, text);
        return kInvalidElementSet;
      }
      const double osc[6] = {NToA(xa[25]), xa[22], xa[20], xa[24], xa[21], xa[23]};
      double mean[6];
      const OscToMeanResult res = osc_to_mean(osc, s->epoch_ds50, mean);
      if (res.status == OscToMeanResult::kRefused) {
        std::snprintf(text, sizeof text, "osculating element set (type 6): %s",
                      sgp4::error_text(res.sgp4_error));
        set_sat_error(kFn, *s, text);
        return res.sgp4_error;
      }
      if (res.status == OscToMeanResult::kInvalidInput) {
        std::snprintf(text, sizeof text,
                      "osculating element set (type 6): invalid elements a = %.9g km, e = %.9g "
                      "(need a > 0 and 0 <= e < 1)",
                      osc[0], osc[1]);
        set_sat_error(kFn, *s, text);
        return sgp4::kMeanEccentricity;
      }
      if (!(res.residual <= kOscAcceptRelative)) {
        std::snprintf(text, sizeof text,
                      "osculating element set (type 6): no SGP4 mean elements reproduce the "
                      "osculating state (best mismatch %.3g relative)",
                      res.residual);
        set_sat_error(kFn, *s, text);
        return kInvalidElementSet;
      }
      el = sgp4::Elements{s->epoch_ds50, AToN(mean[0]), true,    mean[1],
                          mean[2],       mean[4],       mean[5], mean[3],
                          xa[2] / kBstarScale};
      agom = xa[4];
      break;
    }
    default:
      std::snprintf(text, sizeof text, "ephemeris type %g is not one of 0, 2, 4, 6", xa[5]);
      set_sat_error(kFn, *s, text);
      return kInvalidElementSet;
  }
  if (!std::isfinite(agom)) {
    set_sat_error(kFn, *s, "the AGOM (radiation-pressure term) is not a finite number");
    return sgp4::kNonFinite;
  }
  const int rc = sgp4::Propagator::init(el, &s->prop);
  if (rc != sgp4::kOk) {
    set_sat_error(kFn, *s, sgp4::error_text(rc));
    return rc;
  }
  srp_init(s->epoch_ds50, agom, &s->srp);
  return 0;
}

}  // namespace

extern "C" {

int Sgp4InitSat(int64_t satKey) {
  return saalengine::guarded("Sgp4InitSat", kInternalError, [&]() -> int {
    auto sat = std::make_unique<Satellite>();
    if (TleGetSatArrays(satKey, sat->xa, sat->xs) != 0) {
      char msg[SAAL_TEXT_LEN + 1];
      std::snprintf(msg, sizeof msg,
                    "Sgp4InitSat: no element set is loaded under key %lld in the TLE store",
                    static_cast<long long>(satKey));
      DllSetLastErrMsg(msg);
      return kUnknownKey;
    }
    sat->key = satKey;
    sat->satnum = static_cast<long long>(sat->xa[0]);
    sat->type = static_cast<int>(sat->xa[5]);
    sat->epoch_ds50 = sat->xa[1];
    if (!KeyedTable<Satellite>::valid_key(satKey)) {
      set_sat_error("Sgp4InitSat", *sat, "the key is outside the range the table can hold");
      return kInvalidArgument;
    }
    const int rc = build(sat.get());
    if (rc != 0) return rc;
    satellites().put(satKey, std::move(sat));
    return 0;
  });
}

int Sgp4RemoveSat(int64_t satKey) {
  return saalengine::guarded("Sgp4RemoveSat", kInternalError, [&] {
    if (!satellites().remove(satKey)) return unknown_key("Sgp4RemoveSat", satKey);
    return 0;
  });
}

}  // extern "C"
