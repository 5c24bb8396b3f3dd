// The satellites initialised in libsgp4prop and their evaluation (engine-internal).
//
// Each initialised key holds an immutable Satellite in a KeyedTable: propagations read it
// without locks; Sgp4InitSat and Sgp4RemoveSat replace or remove it with one atomic
// exchange, so a reader always sees the complete old or the complete new object. The only
// parts that change are the kept integrations (the resonance nodes of a 12 h or 24 h
// resonant orbit, the pressure nodes of a set with radiation pressure), which grow as later
// times are asked for and are safe to read and extend from any number of threads
// (resonance_cache.h, srp_cache.h); they go with the object.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/keyed_table.h"
#include "core/sgp4_model.h"
#include "saalengine/common.h"
#include "sgp4prop/resonance_cache.h"
#include "sgp4prop/srp.h"
#include "sgp4prop/srp_cache.h"
#include "sgp4prop/status.h"

namespace saalengine::sgp4prop {

struct Satellite {
  int64_t key = 0;
  long long satnum = 0;
  int type = 0;               // ephemeris type 0, 2, 4 or 6
  double epoch_ds50 = 0.0;    // UTC
  double xa[64] = {};         // the element set as stored in libtle
  char xs[SAAL_TEXT_LEN + 1] = {};
  sgp4::Propagator prop{};    // SGP4 mean elements (for type 6: converted from osculating)
  SrpModel srp{};             // types 4 and 6

  // The kept integrations of a resonant orbit or a set with radiation pressure, made on
  // first use.
  struct Kept {
    ResonanceCache resonance;
    SrpCache srp_nodes;
  };
  const Kept& kept() const;

  Satellite() = default;
  Satellite(const Satellite&) = delete;
  Satellite& operator=(const Satellite&) = delete;
  ~Satellite() { delete kept_.load(std::memory_order_acquire); }

 private:
  mutable std::atomic<Kept*> kept_{nullptr};
};

KeyedTable<Satellite>& satellites();

// State (TEME, km, km/s) and mean Keplerian elements (a km, e, i, M, node, argp; deg; kep
// may be null) at t minutes from the epoch: the core's state and MeanElements plus, with
// AGOM != 0, the radiation-pressure change (srp.cpp). A resonant orbit resumes its
// resonance integration from the kept nodes (the same result as from the epoch). Returns 0
// or a status (the core's code, decay included, kSrpEccentricity, kSrpSpan or
// kResonanceSpan); r, v and kep are then zero.
int evaluate(const Satellite& s, double t_min, double r[3], double v[3], double kep[6]);

// Clear text of a status of evaluate.
const char* status_text(int code);

// Sets the calling thread's last error to "<fn>: key <key> (satellite <n>): <text>".
void set_sat_error(const char* fn, const Satellite& s, const char* text);
// Sets the last error for a key without a satellite and returns kUnknownKey.
int unknown_key(const char* fn, int64_t key);

// Calls f(const Satellite&) with the current satellite of key and returns its result, or
// returns unknown_key(fn, key).
template <class F>
int with_satellite(const char* fn, int64_t key, F&& f) {
  return satellites().with(key, [&](const Satellite* s) -> int {
    if (s == nullptr) return unknown_key(fn, key);
    return f(*s);
  });
}

}  // namespace saalengine::sgp4prop
