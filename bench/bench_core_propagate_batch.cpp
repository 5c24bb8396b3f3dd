// Batch propagation throughput of the core: orv::propagate_batch of 1000 near-Earth TLEs
// (mean motion 14 to 15.6 rev/day, inclination 51 to 99 deg, eccentricity below 0.02)
// to 1440 one-minute epochs, states per second (items/s), on the process-wide pool.
//
// The pool size is fixed for the life of the process at its first use, so run the binary
// once per size:
//     build/bench/bench_core_propagate_batch --threads=1
//     build/bench/bench_core_propagate_batch --threads=8
// (or set RAYON_NUM_THREADS; without either, the pool takes the default size). The
// counter "per_thread" is items/s divided by the pool size. BM_SequentialRows runs the
// same work on the calling thread alone, as the reference for the pool's overhead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "saal/src/astro.h"
#include "saal/src/lib.h"
#include "src/elements/tle.h"
#include "src/lib/thread_pool.h"

namespace {

constexpr std::size_t kTles = 1000;
constexpr std::size_t kEpochs = 1440;
constexpr double kEpochDs50 = 27089.5;  // 2024-03-01 12:00 UTC

std::vector<orv::TLE> make_tles() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double incl[] = {51.6, 53.0, 70.0, 86.4, 97.6, 98.7};
  std::vector<orv::TLE> tles;
  tles.reserve(kTles);
  for (std::size_t k = 0; k < kTles; ++k) {
    const double n = 14.0 + 1.6 * u(rng);
    const double i = incl[k % 6] + (u(rng) - 0.5);
    const double e = 0.0001 + 0.02 * u(rng);
    orv::KeplerianElements el(saal::astro::mean_motion_to_sma(n), e, i, 360.0 * u(rng), 360.0 * u(rng),
                              360.0 * u(rng));
    orv::KeplerianState state(orv::Epoch(kEpochDs50, orv::TimeSystem::UTC), el, orv::ReferenceFrame::TEME,
                              orv::KeplerianType::MeanKozaiGP);
    orv::ForceProperties force;
    force.srp_coefficient = 0.0;
    force.drag_coefficient = 1.0e-4 * orv::kBStarScale;
    auto tle = orv::TLE::create("SAT-" + std::to_string(10000 + k), static_cast<int>(10000 + k), std::nullopt,
                                orv::Classification::Unclassified, "24001A", state, force);
    if (!tle) {
      std::fprintf(stderr, "cannot load TLE %zu: %s\n", k, tle.error().c_str());
      std::exit(1);
    }
    tles.push_back(std::move(*tle));
  }
  return tles;
}

std::vector<orv::Epoch> make_epochs() {
  std::vector<orv::Epoch> epochs;
  epochs.reserve(kEpochs);
  for (std::size_t j = 0; j < kEpochs; ++j)
    epochs.emplace_back(kEpochDs50 + static_cast<double>(j) / 1440.0, orv::TimeSystem::UTC);
  return epochs;
}

void set_counters(benchmark::State& state, std::size_t threads) {
  const double items = static_cast<double>(state.iterations()) * kTles * kEpochs;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["per_thread"] =
      benchmark::Counter(items / static_cast<double>(threads), benchmark::Counter::kIsRate);
}

void BM_PropagateBatch(benchmark::State& state) {
  const auto tles = make_tles();
  const auto epochs = make_epochs();
  const std::size_t threads = orv::pool::thread_count();
  for (auto _ : state) {
    auto rows = orv::propagate_batch(tles, epochs);
    if (!rows) {
      state.SkipWithError(rows.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(rows->back().back());
  }
  set_counters(state, threads);
}

void BM_SequentialRows(benchmark::State& state) {
  const auto tles = make_tles();
  const auto epochs = make_epochs();
  for (auto _ : state) {
    std::vector<std::vector<orv::CartesianState>> rows(tles.size());
    for (std::size_t i = 0; i < tles.size(); ++i) {
      rows[i].reserve(epochs.size());
      for (const auto& e : epochs) {
        auto s = tles[i].get_cartesian_state_at_epoch(e);
        if (!s) {
          state.SkipWithError(s.error().c_str());
          return;
        }
        rows[i].push_back(*s);
      }
    }
    benchmark::DoNotOptimize(rows.back().back());
  }
  set_counters(state, 1);
}

BENCHMARK(BM_PropagateBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SequentialRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Key mode, time constants and planetary ephemeris, as the module's load-time start-up.
  saal::initialize();
  // --threads=N fixes the pool size before any use (it cannot change afterwards).
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    if (std::strncmp(argv[k], "--threads=", 10) == 0) {
      if (auto e = orv::pool::build_global(std::strtoull(argv[k] + 10, nullptr, 10))) {
        std::fprintf(stderr, "cannot build the pool: %s\n", e->c_str());
        return 1;
      }
    } else {
      rest.push_back(argv[k]);
    }
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
