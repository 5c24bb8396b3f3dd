// libsgp4prop throughput: states per second of Sgp4PropDs50UtcPosVel through the C
// interface (key look-up in the lock-free satellite table included), for a near-Earth key,
// a deep-space key (12 h, non-resonant) and a near-Earth extended set with radiation
// pressure (type 4, AGOM 0.02 m^2/kg), on one thread and on all hardware threads, each
// thread sweeping the day after epoch in 0.73 min steps. items_per_second is the total over
// all threads (real time). Run: build/bench/bench_sgp4prop
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"

namespace {

struct Keys {
  int64_t leo = 0, deep = 0, srp = 0;
  double leo_epoch = 0, deep_epoch = 0, srp_epoch = 0;
};

int64_t load_lines(const char* l1, const char* l2, double* epoch) {
  double xa[64];
  char xs[SAAL_TEXT_LEN + 1];
  if (TleLinesToArray(l1, l2, xa, xs) != 0) return 0;
  *epoch = xa[1];
  const int64_t key = TleAddSatFrArray(xa, xs);
  return key > 0 && Sgp4InitSat(key) == 0 ? key : 0;
}

const Keys& keys() {
  static const Keys k = [] {
    Keys s;
    s.leo = load_lines("1 25544U 98067A   24061.54791667  .00016717  00000+0  30171-3 0  9994",
                       "2 25544  51.6410 143.4233 0005793  22.1640 337.9534 15.49507137441520",
                       &s.leo_epoch);
    s.deep = load_lines("1 32711U 08012A   24070.50000000  .00000012  00000-0  00000-0 0  9996",
                        "2 32711  55.1000 110.5000 0120000  45.0000 320.0000  2.00560000 12344",
                        &s.deep_epoch);
    s.srp = load_lines("1 90001U 24001A   24061.50000000  .02000000  00000+0  22000-1 4  9995",
                       "2 90001  51.6000 143.0000 0006000  22.0000 338.0000 15.49000000    16",
                       &s.srp_epoch);
    return s;
  }();
  return k;
}

void propagate(benchmark::State& state, int64_t key, double epoch) {
  if (key <= 0) {
    state.SkipWithError("element set not loaded");
    return;
  }
  double r[3], v[3];
  double t = 0.0;
  for (auto _ : state) {
    if (Sgp4PropDs50UtcPosVel(key, epoch + t / 1440.0, r, v) != 0) {
      state.SkipWithError("propagation failed");
      break;
    }
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(v);
    t += 0.73;
    if (t > 1440.0) t = 0.0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PosVelNearEarth(benchmark::State& s) { propagate(s, keys().leo, keys().leo_epoch); }
void BM_PosVelDeepSpace(benchmark::State& s) { propagate(s, keys().deep, keys().deep_epoch); }
void BM_PosVelNearEarthSrp(benchmark::State& s) { propagate(s, keys().srp, keys().srp_epoch); }

const int kAllThreads = static_cast<int>(std::thread::hardware_concurrency());

}  // namespace

BENCHMARK(BM_PosVelNearEarth)->Threads(1)->Threads(kAllThreads)->UseRealTime();
BENCHMARK(BM_PosVelDeepSpace)->Threads(1)->Threads(kAllThreads)->UseRealTime();
BENCHMARK(BM_PosVelNearEarthSrp)->Threads(1)->Threads(kAllThreads)->UseRealTime();

BENCHMARK_MAIN();
