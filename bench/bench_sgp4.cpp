// SGP4 propagation throughput, single thread: states per second for a near-Earth element
// set, a non-resonant deep-space one, a 12 h resonant (Molniya) and a 24 h resonant (GEO)
// one, over times spread across a day (the resonant cases also at two weeks, where the
// integrator takes 28 steps from epoch). Run: build/bench/bench_sgp4
#include <benchmark/benchmark.h>

#include "core/sgp4_model.h"

namespace {

using saalengine::sgp4::Elements;
using saalengine::sgp4::MeanElements;
using saalengine::sgp4::Propagator;

constexpr Elements kLeo{26000.5, 15.5, false, 0.0006, 51.64, 120.0, 80.0, 280.0, 3.0e-4};
constexpr Elements kDeep{26000.5, 3.8, false, 0.3, 28.5, 40.0, 170.0, 30.0, 1.0e-4};
constexpr Elements kMolniya{26000.5, 2.006, false, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-4};
constexpr Elements kGeo{26000.5, 1.0027, false, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0};

void propagate_span(benchmark::State& state, const Elements& el, double t0, bool mean) {
  Propagator p;
  if (Propagator::init(el, &p) != 0) {
    state.SkipWithError("init failed");
    return;
  }
  double r[3], v[3];
  MeanElements m;
  double t = t0;
  for (auto _ : state) {
    p.propagate(t, r, v, mean ? &m : nullptr);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(v);
    t += 0.73;
    if (t > t0 + 1440.0) t = t0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NearEarth(benchmark::State& s) { propagate_span(s, kLeo, 0.0, false); }
void BM_NearEarthWithMean(benchmark::State& s) { propagate_span(s, kLeo, 0.0, true); }
void BM_DeepSpace(benchmark::State& s) { propagate_span(s, kDeep, 0.0, false); }
void BM_Molniya12h(benchmark::State& s) { propagate_span(s, kMolniya, 0.0, false); }
void BM_Molniya12hTwoWeeks(benchmark::State& s) { propagate_span(s, kMolniya, 20160.0, false); }
void BM_Geo24h(benchmark::State& s) { propagate_span(s, kGeo, 0.0, false); }
void BM_Geo24hTwoWeeks(benchmark::State& s) { propagate_span(s, kGeo, 20160.0, false); }

void BM_InitNearEarth(benchmark::State& s) {
  Propagator p;
  for (auto _ : s) benchmark::DoNotOptimize(Propagator::init(kLeo, &p));
  s.SetItemsProcessed(s.iterations());
}
void BM_InitDeepSpace(benchmark::State& s) {
  Propagator p;
  for (auto _ : s) benchmark::DoNotOptimize(Propagator::init(kMolniya, &p));
  s.SetItemsProcessed(s.iterations());
}

BENCHMARK(BM_NearEarth);
BENCHMARK(BM_NearEarthWithMean);
BENCHMARK(BM_DeepSpace);
BENCHMARK(BM_Molniya12h);
BENCHMARK(BM_Molniya12hTwoWeeks);
BENCHMARK(BM_Geo24h);
BENCHMARK(BM_Geo24hTwoWeeks);
BENCHMARK(BM_InitNearEarth);
BENCHMARK(BM_InitDeepSpace);

}  // namespace

BENCHMARK_MAIN();
