// Many threads at once: every function gives the results it gives alone, and a refusal on
// one thread leaves the other threads' last error alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "saalengine/astrofunc.h"
#include "support.h"

namespace {
using namespace astrotest;

// One pass over the library; every output goes into out.
void pass(int seed, std::vector<double>& out) {
  // The caller reuses one vector over many passes, so clearing it keeps each pass's outputs apart
  // for the comparison.
  out.clear();
  // Each seed shifts the time and state, so seeds give distinct inputs: seed 2 gives t 74.6 days
  // after 2010-01-01 and r = (7002, -1200, 600).
  const double t = ds50(2010, 1, 1) + 37.3 * seed;
  const double r[3] = {7000.0 + seed, -1200.0, 300.0 * seed}, v[3] = {0.5, 7.4, 1.0 - 0.1 * seed};
  auto put = [&](const double* a, int n) { out.insert(out.end(), a, a + n); };
  double a[10], b[10], c[10], d[10];
  // The scratch arrays carry results forward: EFGToECRTime reads a and b from ECIToEFGTime, and
  // KepToEqnx reads a from PosVelToKep, so the order of calls matters.
  ECIToEFGTime(t, r, v, a, b), put(a, 3), put(b, 3);
  EFGToECRTime(t, a, b, c, d), put(c, 3), put(d, 3);
  RotDateToJ2K(0, 106, t, r, v, a, b), put(a, 3), put(b, 3);
  XYZToLLHTime(t, r, a), put(a, 3);
  const double site[3] = {40.0, -105.0 + seed, 1.6};
  LLHToXYZTime(t, site, a), put(a, 3);
  ECIToTopoComps(0.1 * seed, 40.0, a, r, v, c), put(c, 10);
  PosVelToKep(r, v, a), put(a, 6);
  KepToEqnx(a, b), put(b, 6);
  JplCompSunMoonPos(t, a, b), put(a, 3), put(b, 3);
  double ra, dec;
  RotRADec_EqnxToDate(106, seed % 4, t, 10.0 * seed, 5.0, &ra, &dec);
  out.push_back(ra), out.push_back(dec);
  out.push_back(KozaiToBrouwer(0.01, 10.0 * seed, 14.0));
}

TEST(Threads, ConcurrentCallsMatchSequentialOnes) {
  constexpr int kThreads = 8, kSeeds = 16, kRepeats = 50;
  std::vector<std::vector<double>> expect(kSeeds);
  // The expected outputs come from one thread before any worker starts.
  for (int s = 0; s < kSeeds; ++s) pass(s, expect[s]);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> pool;
  for (int th = 0; th < kThreads; ++th) {
    pool.emplace_back([&, th] {
      std::vector<double> got;
      for (int k = 0; k < kRepeats; ++k) {
        // Threads take different seeds at the same moment: thread 3 at k = 14 runs seed 1.
        const int s = (th + k) % kSeeds;
        pass(s, got);
        // The outputs must match the single-threaded ones exactly, bit for bit.
        if (got != expect[s]) ++mismatches;
      }
    });
  }
  for (auto& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(Threads, LastErrorIsPerThread) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> pool;
  for (int th = 0; th < 8; ++th) {
    pool.emplace_back([&, th] {
      clear_error();
      const double zero[3] = {0.0, 0.0, 0.0}, p[3] = {7000.0, 0.0, 0.0};
      double llh[3];
      // Odd threads pass the zero vector, which the library refuses and reports as an error, while
      // even threads pass a valid point.
      for (int k = 0; k < 200; ++k) EFGPosToLLH(th % 2 ? zero : p, llh);
      const bool has_error = !last_error().empty();
      if (has_error != (th % 2 == 1)) ++wrong;
    });
  }
  for (auto& t : pool) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
