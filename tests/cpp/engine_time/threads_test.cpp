// Thread-safety smoke test: many threads convert times, write and read DTG texts and
// provoke their own errors while another thread keeps replacing and removing the time
// constants. Every result must be one the loaded states allow; nothing may crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "saalengine/timefunc.h"
#include "oracle.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path =
      ::testing::TempDir() + "orv_tcon_threads_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(TimeThreads, ConvertWhileConstantsAreReloaded) {
  // Two constant UT1-UTC tables over 2020: -0.25 s and +0.5 s.
  const std::string a = write_file("a.txt", "2020-01-01 37 -0.25 0 0\n2020-12-31 37 -0.25 0 0\n");
  const std::string b =
      write_file("b.txt", "2020-01-01 37 0.5 0.1 0.2\n2020-12-31 37 0.5 0.1 0.2\n");
  TConRemoveAll();

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread loader([&] {
    for (int i = 0; i < 3000 && !stop.load(); ++i) {
      if (TConLoadFile((i % 2 ? a : b).c_str()) != 0) bad.fetch_add(1);
      if (i % 7 == 0) TConRemoveAll();
    }
    stop.store(true);
  });

  const double base = erfa_ds50(2020, 6, 1);
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      char text[513];
      const std::string broken = "not a date " + std::to_string(t);
      int rounds = 0;
      while (!stop.load() || rounds < 200) {
        ++rounds;
        const double utc = base + 0.001 * (rounds % 1000) + t;
        const double dut1 = std::round((UTCToUT1(utc) - utc) * kSecPerDay * 1e3) / 1e3;
        if (dut1 != 0.0 && dut1 != -0.25 && dut1 != 0.5) bad.fetch_add(1);
        if (std::fabs((TAIToUTC(UTCToTAI(utc)) - utc) * kSecPerDay) > 1e-6) bad.fetch_add(1);
        UTCToDTG20(utc, text);
        if (std::fabs(DTGToUTC(text) - utc) * kSecPerDay > 0.0006) bad.fetch_add(1);
        int y, mo, d, h, mi;
        double s;
        UTCToTimeComps2(utc, &y, &mo, &d, &h, &mi, &s);
        if (std::fabs(TimeComps2ToUTC(y, mo, d, h, mi, s) - utc) > 1e-10) bad.fetch_add(1);
        // Each thread's last error is its own.
        if (!std::isnan(DTGToUTC(broken.c_str()))) bad.fetch_add(1);
        if (timetest::last_error().find(broken) == std::string::npos) bad.fetch_add(1);
      }
    });
  }
  loader.join();
  for (auto& w : workers) w.join();
  TConRemoveAll();
  std::remove(a.c_str());
  std::remove(b.c_str());
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
