// Many threads propagating the same keys while another thread removes and re-initialises
// them: every call returns either the complete state of the satellite (bit for bit the one
// computed before the threads started: re-initialising reads the same stored element set,
// so the old and the new object give the same state) or the unknown-key status, never a
// torn, freed or NaN state.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {
using namespace sgp4prop_test;

struct Reference {
  int64_t key;
  double epoch;
  std::vector<Array> out;  // Sgp4PropAll at the sample times
  std::vector<State> pv;   // Sgp4PropDs50UtcPosVel at the day counts out[j][1]
};

constexpr double kTimes[] = {-300.0, 0.0, 17.0, 450.0, 1440.0, 2000.5, 4321.0, 7000.0};

TEST(Sgp4PropThreads, PropagateWhileRemovingAndReinitialising) {
  const auto fixture = read_fixture();
  ASSERT_GE(fixture.size(), 6u);
  std::vector<Reference> refs;
  // A near-Earth, a deep-space (geostationary) and a radiation-pressure (type 4) key.
  for (const ElementSet& set :
       {read_lines(fixture[0].line1, fixture[0].line2),
        read_lines(fixture[5].line1, fixture[5].line2),
        type4_set(MeanSet{26000.25, 14.2, 0.01, 70.0, 10.0, 20.0, 30.0, 1.0e-4}, 0.5)}) {
    Reference r{load(set), set.xa[1], {}, {}};
    ASSERT_GT(r.key, 0) << last_error();
    for (double t : kTimes) {
      r.out.push_back(prop_all(r.key, t));
      State s{};
      EXPECT_EQ(Sgp4PropDs50UtcPosVel(r.key, r.out.back()[1], s.r, s.v), 0);
      r.pv.push_back(s);
    }
    refs.push_back(r);
  }

  std::atomic<bool> stop{false};
  std::atomic<long> wrong{0}, ok{0}, absent{0};
  const unsigned readers = std::max(2u, std::thread::hardware_concurrency() - 1);
  std::vector<std::thread> threads;
  for (unsigned id = 0; id < readers; ++id) {
    threads.emplace_back([&, id] {
      for (int it = 0; it < 20000; ++it) {
        const Reference& ref = refs[(id + it) % refs.size()];
        const int j = it % static_cast<int>(std::size(kTimes));
        Array want = ref.out[j], got{};
        int rc;
        if (it % 2 == 0) {
          rc = Sgp4PropAll(ref.key, 0, kTimes[j], got.data());
        } else {
          rc = Sgp4PropDs50UtcPosVel(ref.key, want[1], got.data() + 2, got.data() + 5);
          for (int k = 0; k < 3; ++k) {
            want[2 + k] = ref.pv[j].r[k];
            want[5 + k] = ref.pv[j].v[k];
          }
        }
        if (rc == 0) {
          bool same = true;
          const int last = it % 2 == 0 ? 64 : 8;
          for (int k = 2; k < last; ++k) same = same && got[k] == want[k];
          (same ? ok : wrong)++;
        } else {
          const std::string text = last_error();
          const bool known = text.find("no satellite is initialised under key " +
                                       std::to_string(ref.key)) != std::string::npos;
          (known ? absent : wrong)++;
        }
      }
    });
  }
  std::thread writer([&] {
    for (int it = 0; it < 200000 && !stop.load(); ++it) {
      const Reference& ref = refs[it % refs.size()];
      Sgp4RemoveSat(ref.key);
      if (Sgp4InitSat(ref.key) != 0) wrong++;
    }
  });
  for (auto& t : threads) t.join();
  stop = true;
  writer.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(ok.load(), 0);
  std::printf("[ threads  ] %u readers: %ld complete states, %ld unknown-key answers\n", readers,
              ok.load(), absent.load());
  for (const Reference& ref : refs) {
    EXPECT_EQ(prop_all(ref.key, kTimes[3])[2], ref.out[3][2]);
    release(ref.key);
  }
}

}  // namespace
