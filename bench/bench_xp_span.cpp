// Extended (XP, type 4) element sets against the same orbits as plain SGP4 sets (type 2,
// B* = B-term / 12.741621), through Sgp4PropDs50UtcPosVel, one thread, CPU time per state:
//
//   span/<orbit>/<days>/<sgp4|xp>  states spread over the day that starts <days> after the
//       epoch (0.73 min apart), the key loaded once: the per-state cost far from the epoch;
//   first/<orbit>/<days>/<sgp4|xp> the first state <days> after the epoch of a freshly
//       initialised key (Sgp4InitSat each iteration): what a new element set costs there.
//
// Orbits: a low orbit (51.6 deg, B-term 0.004, the orbit of bench_bls.py; it decays within
// a year), a sun-synchronous one at 800 km, a 12 h circular MEO (deep space, not resonant),
// a Molniya (12 h resonance) and a geostationary orbit (24 h resonance); AGOM 0.02 m^2/kg for
// the XP sets. Spans 1, 10, 100 and 3,650 days, where SGP4 still propagates the orbit.
// Run: build/bench/bench_xp_span [--benchmark_filter=span/geo]
//
// CPU time per state (us; best of 7 runs of 0.2 s, on an 8-core machine shared with other
// work). "xp each" integrated the radiation pressure from the epoch for every state;
// "kept" keeps the extended sets' pressure and resonance steps per key; "now" also keeps
// the resonance steps of plain sets and makes the extended state cheaper (two-body
// difference from the SGP4 state's angles and eccentric longitude, rates in frame
// components, the Sun moved by series, fewer divisions):
//
//   orbit     days   sgp4 kept    sgp4 now    xp each     xp kept   xp now   xp/sgp4 now
//   leo          1       0.23        0.21         6.6       0.76     0.47      2.2
//   leo        100       0.25        0.24       274         0.77     0.52      2.1
//   sso        100       0.23        0.21                   0.75     0.48      2.3
//   sso       3650       0.24        0.24     10331         0.78     0.51      2.2
//   meo          1       0.30        0.30         7.0       0.83     0.54      1.8
//   meo       3650       0.33        0.33     10442         0.89     0.58      1.8
//   molniya      1       0.81        0.38        11.0       1.00     0.64      1.7
//   molniya   3650     897           0.39   5149578         1.01     0.66      1.7
//   geo          1       0.50        0.34         6.1       0.86     0.59      1.7
//   geo       3650     345           0.38   1355898         0.86     0.67      1.8
//   first state 3,650 days out (ms; xp kept in brackets): molniya sgp4 1.1, xp 3.5 (3.4;
//   each 3536); geo sgp4 0.50, xp 2.0 (2.6; each 1358); sso xp 1.7 (2.8); meo xp 1.8 (2.3).
//
// Instructions per state (valgrind --tool=callgrind, states of one day, repeatable on a
// loaded machine), sgp4 / xp kept / xp now:
//   leo 1 d 2231 / 6975 / 4764 (2.1x), sso 100 d 2248 / 7076 / 4838 (2.1x), meo 100 d
//   3225 / 8181 / 5974 (1.8x), molniya 100 d 338163 / 9152 / 6667 (3775 now: 1.8x), geo
//   100 d 109319 / 8400 / 6573 (3669 now: 1.8x).
// Near the Earth an extended state stays about 2.1x an SGP4 state: beyond the SGP4 state it
// needs the mean orbit half-way through the partial step (the drag terms move it at the
// orbital period), the Sun twice, three rates and two Kepler solutions for the two-body
// difference, each close to its arithmetic minimum.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"

namespace {

struct Orbit {
  const char* name;
  double n_rev_day, ecc, incl, node, argp, ma, bstar;
};

constexpr double kEpoch = 21448.51782528;  // 2008-09-20 12:25:40 UTC
constexpr double kAgom = 0.02;
constexpr double kBTermScale = 12.741621;

constexpr Orbit kOrbits[] = {
    {"leo", 15.7187, 0.0006703, 51.6416, 247.4627, 130.5360, 325.0288, 0.004 / kBTermScale},
    {"sso", 14.2, 0.001, 98.6, 100.0, 250.0, 10.0, 2.0e-5},
    {"meo", 2.0056, 0.01, 55.0, 110.5, 45.0, 320.0, 1.0e-5},
    {"molniya", 2.0060, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-5},
    {"geo", 1.0027, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0},
};
constexpr double kSpans[] = {1.0, 10.0, 100.0, 3650.0};

// Loads the orbit as a type 2 (xp false) or type 4 (xp true) set; 0 on failure.
int64_t load(const Orbit& o, bool xp, int satnum) {
  double xa[64] = {};
  xa[0] = satnum;
  xa[1] = kEpoch;
  xa[5] = xp ? 4 : 2;
  xa[20] = o.incl;
  xa[21] = o.node;
  xa[22] = o.ecc;
  xa[23] = o.argp;
  xa[24] = o.ma;
  xa[25] = o.n_rev_day;
  if (xp) {
    xa[32] = o.bstar * kBTermScale;
    xa[38] = kAgom;
  } else {
    xa[4] = o.bstar;
  }
  char xs[SAAL_TEXT_LEN + 1] = "U08001A";
  const int64_t key = TleAddSatFrArray(xa, xs);
  return key > 0 && Sgp4InitSat(key) == 0 ? key : 0;
}

void per_state(benchmark::State& state, const Orbit& o, double days, bool xp) {
  const int64_t key = load(o, xp, 90000 + static_cast<int>(days));
  if (key == 0) {
    state.SkipWithError("element set not loaded");
    return;
  }
  double r[3], v[3];
  double t = 0.0;
  for (auto _ : state) {
    if (Sgp4PropDs50UtcPosVel(key, kEpoch + days + t / 1440.0, r, v) != 0) {
      state.SkipWithError("propagation failed");
      break;
    }
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(v);
    t += 0.73;
    if (t >= 1440.0) t = 0.0;
  }
  state.SetItemsProcessed(state.iterations());
  Sgp4RemoveSat(key);
  TleRemoveSat(key);
}

void first_state(benchmark::State& state, const Orbit& o, double days, bool xp) {
  const int64_t key = load(o, xp, 91000 + static_cast<int>(days));
  if (key == 0) {
    state.SkipWithError("element set not loaded");
    return;
  }
  double r[3], v[3];
  for (auto _ : state) {
    if (Sgp4InitSat(key) != 0 || Sgp4PropDs50UtcPosVel(key, kEpoch + days, r, v) != 0) {
      state.SkipWithError("propagation failed");
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  Sgp4RemoveSat(key);
  TleRemoveSat(key);
}

// True when SGP4 propagates the orbit (as a type 2 set) to `days` after the epoch.
bool alive(const Orbit& o, double days) {
  const int64_t key = load(o, false, 92000);
  double r[3], v[3];
  const bool ok = key != 0 && Sgp4PropDs50UtcPosVel(key, kEpoch + days, r, v) == 0;
  Sgp4RemoveSat(key);
  TleRemoveSat(key);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Orbit& o : kOrbits) {
    for (double days : kSpans) {
      if (!alive(o, days)) continue;
      for (bool xp : {false, true}) {
        const std::string tail = std::string(o.name) + "/" + std::to_string(static_cast<int>(days)) +
                                 (xp ? "/xp" : "/sgp4");
        benchmark::RegisterBenchmark(("span/" + tail).c_str(), per_state, o, days, xp)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  for (const Orbit& o : kOrbits) {
    if (!alive(o, 3650.0)) continue;
    for (bool xp : {false, true}) {
      const std::string tail = std::string(o.name) + "/3650" + (xp ? "/xp" : "/sgp4");
      benchmark::RegisterBenchmark(("first/" + tail).c_str(), first_state, o, 3650.0, xp)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
