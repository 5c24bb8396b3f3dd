// Out of memory while files are loaded and answers are gathered: a file that cannot be
// loaded whole is not loaded at all (the store and its keys stay as they were, no file is
// left open), and each entry point returns its documented failure value with
// "<function>: out of memory".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/obs.h"
#include "saalengine/sensor.h"
#include "saalengine/timefunc.h"
#include "saalengine/tle.h"

namespace {

// Every failure text checked here is the entry point's name followed by this suffix.
const std::string kOom = ": out of memory";
const std::string kObsFile = std::string(ORV_TEST_DATA_DIR) + "/obs/observations.b3";
const std::string kSensorFile = std::string(ORV_TEST_DATA_DIR) + "/obs/sensors.txt";

// Counts the entries of /proc/self/fd, i.e. the process's open descriptors. The iterator holds one
// descriptor of its own while counting, but it does so on every call, so two counts still compare.
std::size_t open_files() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The process id in the name keeps concurrent test processes apart. The temporary ofstream is
// flushed and closed at the end of the statement, before the path is returned.
std::string scratch_file(const std::string& name, const std::string& text) {
  const std::string path =
      ::testing::TempDir() + "orv_oom_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

std::vector<int64_t> obs_keys() {
  const int n = ObsGetCount();
  // A negative count is treated as empty so it is not turned into a huge vector size.
  std::vector<int64_t> keys(n > 0 ? n : 0);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions
  // returning void.
  EXPECT_EQ(ObsGetLoaded(OBS_ORDER_READ, keys.data()), 0);
  return keys;
}

std::vector<int64_t> sensor_keys() {
  const int n = SensorGetCount();
  std::vector<int64_t> keys(n > 0 ? n : 0);
  EXPECT_EQ(SensorGetLoaded(SENSOR_ORDER_LOAD, keys.data()), 0);
  return keys;
}

TEST(OutOfMemory, FilesLoadWholeOrNotAtAll) {
  // Both stores start from one loaded copy of each file. Every complete reload then appends one
  // more copy, which is what the doubling check below relies on.
  ASSERT_EQ(ObsRemoveAll(), 0);
  ASSERT_EQ(SensorRemoveAll(), 0);
  ASSERT_EQ(ObsLoadFile(kObsFile.c_str()), 0) << oom::last_error();
  ASSERT_EQ(SensorLoadFile(kSensorFile.c_str()), 0) << oom::last_error();
  // The baseline is taken after the first loads; any file a refused load leaves open raises the
  // final count.
  const std::size_t files = open_files();
  struct Case {
    const char* fn;
    int (*load)();
    std::vector<int64_t> (*keys)();
  };
  // The lambdas capture nothing, so they convert to the plain function pointers the Case struct
  // holds.
  const Case cases[] = {
      {"ObsLoadFile", [] { return ObsLoadFile(kObsFile.c_str()); }, obs_keys},
      {"SensorLoadFile", [] { return SensorLoadFile(kSensorFile.c_str()); }, sensor_keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    std::vector<int64_t> before = c.keys();
    // Recorded before each sweep: a refused load must not change which key sensor number 105
    // resolves to.
    const int64_t sensor_105 = SensorGetSenKey(105);
    // Only the last run of the sweep completes, so each case adds exactly one copy of its file.
    // Every earlier, refused run must leave the key list exactly as before.
    const long allocs = oom::sweep(c.load, [&](int rc, bool failed, long n) {
      SCOPED_TRACE(n);
      const std::string text = oom::last_error();
      const std::vector<int64_t> now = c.keys();
      if (failed) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(text, c.fn + kOom);
        EXPECT_EQ(now, before) << "the store changed";
        EXPECT_EQ(SensorGetSenKey(105), sensor_105);
      } else {
        EXPECT_EQ(rc, 0) << text;
        // A complete load appends one copy. For example, 10 keys before gives 20 after, the first
        // 10 unchanged, and now[10] > now[9] through to the end.
        ASSERT_EQ(now.size(), 2 * before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin()));
        for (std::size_t i = before.size(); i < now.size(); ++i) EXPECT_GT(now[i], now[i - 1]);
      }
    });
    // A positive count shows the load allocates at all, so the refused paths were really
    // exercised.
    EXPECT_GT(allocs, 0);
  }
  // The later of the two blocks numbered 105, of the later load.
  EXPECT_EQ(SensorGetSenKey(105), sensor_keys().back());
  EXPECT_EQ(open_files(), files);
}

TEST(OutOfMemory, TimeConstantsInForceStayWhenALoadFails) {
  // The old file gives UT1 − UTC of 0.1 s at the test time and the new one −0.2 s, as the checks
  // below expect.
  const std::string old_file = scratch_file("old.txt",
                                            "2020-01-01 37.0 0.1 0.0 0.0\n"
                                            "2020-01-11 37.0 0.1 0.0 0.0\n");
  const std::string new_file = scratch_file("new.txt",
                                            "2020-01-01 37.0 -0.2 0.0 0.0\n"
                                            "2020-01-06 37.0 -0.2 0.0 0.0\n"
                                            "2020-01-11 37.0 -0.2 0.0 0.0\n");
  const double utc = 25572.5;  // 2020-01-05 12:00
  ASSERT_EQ(TConLoadFile(old_file.c_str()), 0) << oom::last_error();
  const double old_ut1 = UTCToUT1(utc);
  // The difference is in days; times 86400 gives seconds.
  EXPECT_NEAR((old_ut1 - utc) * 86400.0, 0.1, 1e-6);
  const long allocs = oom::sweep([&] { return TConLoadFile(new_file.c_str()); },
                                 [&](int rc, bool failed, long n) {
                                   SCOPED_TRACE(n);
                                   // A refused allocation the loader recovers from may still
                                   // return 0. Then the new constants must be in force; only a
                                   // failing return must leave the old ones.
                                   if (failed && rc != 0) {
                                     EXPECT_EQ(rc, 1);
                                     EXPECT_EQ(oom::last_error(), "TConLoadFile" + kOom);
                                     // Exact equality: after a failed load, the old table must
                                     // still be the one in use.
                                     EXPECT_EQ(UTCToUT1(utc), old_ut1);
                                   } else {
                                     EXPECT_EQ(rc, 0) << oom::last_error();
                                     EXPECT_NEAR((UTCToUT1(utc) - utc) * 86400.0, -0.2, 1e-6);
                                   }
                                 });
  EXPECT_GT(allocs, 0);
  TConRemoveAll();
  std::remove(old_file.c_str());
  std::remove(new_file.c_str());
}

// The entry points whose only state is what they read: the value each returns when memory
// runs out, and the one it returns once memory is back (the same as before the failures,
// and so is the last error).
TEST(OutOfMemory, EntryPointsReturnTheirFailureValue) {
  ASSERT_EQ(ObsRemoveAll(), 0);
  ASSERT_EQ(SensorRemoveAll(), 0);
  ASSERT_EQ(ObsLoadFile(kObsFile.c_str()), 0) << oom::last_error();
  ASSERT_EQ(SensorLoadFile(kSensorFile.c_str()), 0) << oom::last_error();
  // Static storage lets the capture-free lambdas below reach these buffers while still converting
  // to function pointers.
  static int64_t keys[64];
  static double xa[128];
  static char text[SAAL_TEXT_LEN + 1];
  struct Case {
    const char* fn;
    double failure;
    double (*call)();
  };
  const Case cases[] = {
      // A faulty line: the reader's error text is made on the heap.
      {"TleLinesToArray", 1,
       [] {
         return double(TleLinesToArray(
             "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
             "2 25544 251.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537", xa, text));
       }},
      // Each name twice as long as the one before: the kept copy must grow.
      {"JplSetParameters", 1,
       [] {
         // Both statics persist across calls, so each sweep run passes a longer name: 64, 128, 256
         // and so on. The length is capped at 65535, leaving the last zero byte of the array as
         // the terminator.
         static char name[1 << 16];
         static std::size_t length = 32;
         length = std::min(2 * length, sizeof name - 1);
         std::memset(name, 'd', length);
         return double(JplSetParameters(name, 0, 1e5));
       }},
      {"DTGToUTC", NAN, [] { return DTGToUTC("2024/400 1200 00.000"); }},
      {"ObsGetLoaded", 1, [] { return double(ObsGetLoaded(OBS_ORDER_SAT_TIME, keys)); }},
      {"ObsGetLoadedKeys", -1,
       [] { return double(ObsGetLoadedKeys(OBS_ORDER_TIME_SAT, 64, keys)); }},
      {"ObsGetAllFields", 1,
       [] {
         return double(ObsGetAllFields(-7, text, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       xa));
       }},
      {"SensorGetLoaded", 1, [] { return double(SensorGetLoaded(SENSOR_ORDER_NUMBER, keys)); }},
      {"SensorGetLoadedKeys", -1,
       [] { return double(SensorGetLoadedKeys(SENSOR_ORDER_NUMBER, 64, keys)); }},
      {"SensorGetSenKey", 0, [] { return double(SensorGetSenKey(999)); }},
      {"SensorDataToArray", 1, [] { return double(SensorDataToArray(-7, xa, text)); }},
  };
  // The DTGToUTC case fails with NaN, and NaN never compares equal to itself, so two NaNs count as
  // the same.
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    // The last error is cleared first, so want_text holds only what this call itself leaves
    // behind.
    DllSetLastErrMsg("");
    const double want = c.call();
    const std::string want_text = oom::last_error();
    const long allocs = oom::sweep(
        [&] {
          // Cleared on every run as well, so each run's text is compared on its own and not one
          // left over from the run before.
          DllSetLastErrMsg("");
          return c.call();
        },
        [&](double got, bool failed, long n) {
          SCOPED_TRACE(n);
          if (failed) {
            EXPECT_TRUE(same(got, c.failure)) << got;
            EXPECT_EQ(oom::last_error(), c.fn + kOom);
          } else {
            EXPECT_TRUE(same(got, want)) << got << " instead of " << want;
            EXPECT_EQ(oom::last_error(), want_text);
          }
        });
    EXPECT_GT(allocs, 0);
  }
}

}  // namespace
