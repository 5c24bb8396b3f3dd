// Satellite table, state evaluation and error texts of libsgp4prop.
#include "sgp4prop/satellite.h"

#include <cmath>
#include <cstdio>

#include "saalengine/dllmain.h"

namespace saalengine::sgp4prop {

KeyedTable<Satellite>& satellites() {
  // Never destroyed: keys may still be released while the process exits.
  static KeyedTable<Satellite>* table = new KeyedTable<Satellite>;
  return *table;
}

// Makes the kept integrations on first use without a lock: when two threads race, the
// compare-exchange lets one pointer win, the loser deletes its own copy and returns the winner's
// (the failed exchange loads it into k). The destructor frees whichever won.
const Satellite::Kept& Satellite::kept() const {
  Kept* k = kept_.load(std::memory_order_acquire);
  if (k != nullptr) return *k;
  Kept* made = new Kept;
  if (kept_.compare_exchange_strong(k, made, std::memory_order_acq_rel)) return *made;
  delete made;  // another thread made it first
  return *k;
}

int evaluate(const Satellite& s, double t_min, double r[3], double v[3], double kep[6]) {
  int rc;
  const bool resonant = s.prop.resonance() != 0;
  // Only a resonant set without radiation pressure is refused here; the pressure branch checks its
  // own span. An infinite t_min passes both checks and reaches the core, where node_for gives
  // nullptr. For example, 250000 days is 360,000,000 min: that t is still propagated, anything
  // beyond returns kResonanceSpan.
  if (!s.srp.active() && resonant && std::isfinite(t_min) &&
      !(std::fabs(t_min) <= kResonanceMaxSpanDays * 1440.0)) {
    rc = kResonanceSpan;  // before anything is integrated that far
  } else if (!s.srp.active()) {
    sgp4::MeanElements m{};
    rc = s.prop.propagate(t_min, r, v, &m,
                          resonant ? s.kept().resonance.node_for(s.prop, t_min) : nullptr);
    if (rc == sgp4::kOk && kep != nullptr) {
      // Same order as the header's kep: a, e, i, M, node, argp.
      const double k[6] = {m.a_km, m.ecc, m.incl_deg, m.mean_anom_deg, m.node_deg, m.argp_deg};
      for (int i = 0; i < 6; ++i) kep[i] = k[i];
    }
  } else if (std::isfinite(t_min) && !(std::fabs(t_min) <= kSrpMaxSpanDays * 1440.0)) {
    rc = kSrpSpan;  // before anything is integrated that far
  } else {
    const Satellite::Kept& kept = s.kept();
    SrpPoint at;
    sgp4::StateAngles angles;
    rc = s.prop.propagate_orbit(t_min, r, v, &at.mean, &angles,
                                resonant ? kept.resonance.node_for(s.prop, t_min) : nullptr);
    if (rc == sgp4::kOk) {
      double delta[4];
      // The pressure nodes are integrated along the mean orbit, so they take the resonance cache
      // as well.
      rc = kept.srp_nodes.delta(s.prop, s.srp, kept.resonance, t_min, &angles, &at, delta);
      if (rc == sgp4::kOk && !srp_apply(at.frame, at.mean, delta, r, v, kep, &angles))
        rc = kSrpEccentricity;
    }
  }
  // Clears r, v and kep on any failure, including values the core or srp_apply may already have
  // partly written.
  if (rc != sgp4::kOk) {
    for (int i = 0; i < 3; ++i) r[i] = v[i] = 0.0;
    if (kep != nullptr)
      for (int i = 0; i < 6; ++i) kep[i] = 0.0;
  }
  return rc;
}

const char* status_text(int code) {
  switch (code) {
    case kSrpEccentricity:
      return "solar radiation pressure drove the mean eccentricity to 1 or beyond";
    case kSrpSpan:
      return "the solar radiation pressure is integrated up to 250000 days (684 years) from "
             "the epoch only";
    case kResonanceSpan:
      return "the 12 h / 24 h resonance of the orbit is integrated up to 250000 days (684 years) "
             "from the epoch only";
    case kUnknownKey:
      return "unknown key";
    default:
      // Codes not defined here are taken to be the core's.
      return sgp4::error_text(code);
  }
}

void set_sat_error(const char* fn, const Satellite& s, const char* text) {
  char msg[SAAL_TEXT_LEN + 1];
  // snprintf cuts the text to SAAL_TEXT_LEN characters when fn or text is long.
  std::snprintf(msg, sizeof msg, "%s: key %lld (satellite %lld): %s", fn,
                static_cast<long long>(s.key), s.satnum, text);
  DllSetLastErrMsg(msg);
}

int unknown_key(const char* fn, int64_t key) {
  char msg[SAAL_TEXT_LEN + 1];
  std::snprintf(msg, sizeof msg,
                "%s: no satellite is initialised under key %lld (Sgp4InitSat was not called "
                "for it, or it was removed)",
                fn, static_cast<long long>(key));
  DllSetLastErrMsg(msg);
  return kUnknownKey;
}

}  // namespace saalengine::sgp4prop
