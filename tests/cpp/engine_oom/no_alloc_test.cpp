// The engine functions without a guard need none: once warmed up (a thread's first read
// takes a hazard record) they allocate nothing, on their error paths included. And a thread
// that cannot get a hazard record at all still reads the shared tables correctly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "alloc_fail.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/obs.h"
#include "saalengine/satstate.h"
#include "saalengine/sensor.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/timefunc.h"
#include "saalengine/tle.h"

namespace {

// Outputs land in globals so the capture-free lambdas in kCases can write them and stay plain
// function pointers.
double g_a[128], g_b[128], g_c[128];
char g_text[SAAL_TEXT_LEN + 1];
int g_i[8];
// kZero and kBadKep, with its negative first element, feed the error paths that must allocate
// nothing too.
const double kPos[3] = {7000.0, 100.0, 200.0}, kVel[3] = {0.1, 7.5, 1.0};
const double kZero[6] = {0, 0, 0, 0, 0, 0};
const double kKep[6] = {7000.0, 0.01, 51.6, 10.0, 20.0, 30.0};
const double kMolniya[6] = {26554.0, 0.72, 63.4, 10.0, 250.0, 270.0};
const double kBadKep[6] = {-7000.0, 0.5, 0, 0, 0, 0};
const double kT = 25572.5;

const std::string kTimeConstants = "2020-01-01 37.0 -0.17 0.07 0.28\n"
                                   "2020-01-11 37.0 -0.22 0.08 0.29\n";

std::string scratch_file(const std::string& name, const std::string& text) {
  const std::string path =
      ::testing::TempDir() + "orv_oom_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

struct Case {
  const char* name;
  void (*call)();
};

// Several calls take out-of-range inputs on purpose, such as month 13, second 61, a range of −1, a
// time of 1e300, ObsTypeCToI('x') and a null line for GetCheckSums. This way the error paths are
// measured along with the normal ones.
const Case kCases[] = {
    {"GetLastErrMsg", [] { GetLastErrMsg(g_text); }},
    {"SetAllKeyMode", [] { g_i[0] = SetAllKeyMode(7) + SetAllKeyMode(1) + GetAllKeyMode(); }},
    {"DllSetLastErrMsg", [] { DllSetLastErrMsg("a text"); }},
    {"DllNewKey", [] { g_a[0] = double(DllNewKey()); }},
    {"time scales",
     [] {
       g_a[0] = UTCToTAI(kT) + TAIToUTC(kT) + UTCToUT1(kT) + TAIToUT1(kT) + UTCToET(kT);
       g_a[1] = ThetaGrnwchFK4(kT) + ThetaGrnwchFK5(kT) + UTCToTAI(-40000.0);
       TConGetPolarMotion(kT, &g_a[2], &g_a[3]);
     }},
    {"calendar",
     [] {
       g_a[0] = DTGToUTC("2020/005 1200 00.000") + DTGToUTC("20005.5");
       UTCToDTG15(kT, g_text);
       UTCToDTG17(kT, g_text);
       UTCToDTG19(kT, g_text);
       UTCToDTG20(kT, g_text);
       UTCToDTG20(1e300, g_text);
       UTCToYrDays(kT, &g_i[0], &g_a[1]);
       g_a[2] = YrDaysToUTC(2020, 5.5) + TimeComps2ToUTC(2020, 13, 1, 0, 0, 61.0);
       UTCToTimeComps2(kT, &g_i[0], &g_i[1], &g_i[2], &g_i[3], &g_i[4], &g_a[3]);
     }},
    {"frames",
     [] {
       ECRToEFGTime(kT, kPos, kVel, g_a, g_b);
       EFGToECRTime(kT, kPos, kVel, g_a, g_b);
       EFGToECITime(kT, kPos, kVel, g_a, g_b);
       ECIToEFGTime(kT, kPos, kVel, g_a, g_b);
       g_i[0] = RotDateToJ2K(0, 106, kT, kPos, kVel, g_a, g_b) +
                RotJ2KToDate(0, 4, kT, kPos, kVel, g_a, g_b);
     }},
    {"geodesy and topocentric",
     [] {
       EFGPosToLLH(kPos, g_a);
       LLHToEFGPos(g_a, g_b);
       LLHToXYZTime(kT, g_a, g_b);
       XYZToLLH(1.0, kPos, g_a);
       XYZToLLHTime(kT, kPos, g_a);
       ECIToTopoComps(1.0, 40.0, kPos, kVel, kVel, g_a);
       const double rae[6] = {1000.0, 30.0, 40.0, 1.0, 0.01, 0.01};
       const double bad_rae[6] = {-1.0, 30.0, 40.0, 1.0, 0.01, 0.01};
       RAEToECI(1.0, 40.0, rae, kPos, g_a, g_b);
       RAEToECI(1.0, 40.0, bad_rae, kPos, g_a, g_b);
       RaDecToAzElTime(kT, 40.0, -105.0, 10.0, 20.0, &g_a[0], &g_a[1]);
     }},
    {"right ascension and declination",
     [] {
       for (int code : {0, 1, 2, 3, 9}) {
         RotRADec_EqnxToDate(106, code, kT, 10.0, 20.0, &g_a[0], &g_a[1]);
         RotRADec_DateToEqnx(106, code, kT, 10.0, 20.0, &g_a[0], &g_a[1]);
       }
       RotRADecl(106, 1, kT, 10.0, 20.0, kT + 100.0, &g_a[0], &g_a[1]);
       RotRADecl(106, 2, kT, 10.0, 20.0, kT + 100.0, &g_a[0], &g_a[1]);
       RotRADecl(106, 5, kT, 10.0, 20.0, kT + 100.0, &g_a[0], &g_a[1]);
     }},
    {"elements",
     [] {
       PosVelToKep(kPos, kVel, g_a);
       PosVelToKep(kZero, kVel, g_a);
       KepToPosVel(kKep, g_a, g_b);
       KepToPosVel(kBadKep, g_a, g_b);
       KepToEqnx(kKep, g_a);
       EqnxToKep(g_a, g_b);
       KepOscToMean(kKep, g_a);
       KepOscToMean(kMolniya, g_a);
       KepOscToMean(kBadKep, g_a);
       g_a[0] = AToN(7000.0) + NToA(15.0) + AToN(-1.0) + BrouwerToKozai(0.01, 51.6, 15.0) +
                KozaiToBrouwer(0.01, 51.6, 15.0);
       JplCompSunMoonPos(kT, g_a, g_b);
     }},
    {"GetCheckSums",
     [] {
       GetCheckSums("1 25544U", "2 25544", &g_i[0], &g_i[1], &g_i[2]);
       GetCheckSums(nullptr, "", &g_i[0], &g_i[1], &g_i[2]);
     }},
    {"SatStateEphCom_OS",
     [] {
       const double pri[6] = {7000, 0, 0, 0, 7.5, 0}, sec[6] = {7001, 1, 0, 0, 7.5, 0.1};
       g_i[0] = SatStateEphCom_OS(pri, sec, kT, 0, g_c) + SatStateEphCom_OS(pri, pri, kT, 0, g_c);
       g_i[1] = SatStateEphCom_OS(kZero, sec, kT, 0, g_c);
     }},
    {"ObsTypeCToI and the counts",
     [] {
       g_i[0] = ObsTypeCToI('3') + ObsTypeCToI('x') + ObsTypeCToI('\x7f');
       g_i[1] = ObsGetCount() + SensorGetCount();
     }},
};

TEST(OutOfMemory, UnguardedFunctionsAllocateNothing) {
  // Time constants are loaded first so the time-scale calls read a real table rather than an empty
  // one.
  const std::string path = scratch_file("tcon.txt", kTimeConstants);
  ASSERT_EQ(TConLoadFile(path.c_str()), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The first call may make one-time allocations, such as the thread's hazard record; only the
    // second call is measured.
    c.call();  // warm-up
    // With a budget of zero, any attempt is refused and counted, so a count of zero shows the call
    // attempted no allocation at all.
    oom::arm(0);
    c.call();
    EXPECT_EQ(oom::disarm(), 0) << "allocations refused";
  }
  TConRemoveAll();
  std::remove(path.c_str());
}

TEST(OutOfMemory, AReaderWithoutAHazardRecordReadsCorrectly) {
  const std::string path = scratch_file("tcon_reader.txt", kTimeConstants);
  ASSERT_EQ(TConLoadFile(path.c_str()), 0);
  const char l1[] = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
  const char l2[] = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
  double xa[64];
  char xs[SAAL_TEXT_LEN + 1];
  ASSERT_EQ(TleLinesToArray(l1, l2, xa, xs), 0);
  // A satellite is added and initialised so that each reading also covers an SGP4 propagation, not
  // only the time tables.
  const int64_t key = TleAddSatFrArray(xa, xs);
  ASSERT_EQ(Sgp4InitSat(key), 0);
  struct Reading {
    double ut1, xp, yp;
    int rc;
    double out[64];
    // The defaulted == compares every member, including all 64 outputs, exactly.
    bool operator==(const Reading&) const = default;
  };
  auto read = [key](Reading* r) {
    r->ut1 = UTCToUT1(kT);
    TConGetPolarMotion(kT, &r->xp, &r->yp);
    r->rc = Sgp4PropAll(key, 1, kT, r->out);
  };
  // The reference reading is taken on the main thread, which runs unarmed and so is never refused.
  Reading want{};
  read(&want);
  ASSERT_EQ(want.rc, 0);

  // Threads keep their records while they live: each new one finds none free and must
  // allocate its own, which is refused.
  std::vector<std::thread> threads;
  std::atomic<bool> release{false};
  bool fell_back = false;
  // Up to 32 threads are started, each kept alive until release. A thread keeps its record while
  // it lives, so no record is freed for a later thread, and the loop stops at the first thread
  // that was refused.
  for (int i = 0; i < 32 && !fell_back; ++i) {
    Reading got{};
    long refused = 0;
    std::atomic<bool> done{false};
    threads.emplace_back([&] {
      // The budget is thread_local, so it is armed inside the new thread; the main thread keeps
      // allocating normally.
      oom::arm(0);
      read(&got);
      // refused > 0 means this thread tried to allocate and, being refused, had to read without a
      // record of its own.
      refused = oom::disarm();
      // The atomic store of done publishes got and refused to the main thread, which spins on done
      // before reading them.
      done = true;
      while (!release) std::this_thread::yield();
    });
    while (!done) std::this_thread::yield();
    // Even a thread that fell back must read exactly what the main thread read.
    EXPECT_EQ(got, want);
    fell_back = refused > 0;
  }
  // Released only after the loop, so every thread held its record through all the later reads.
  release = true;
  for (auto& t : threads) t.join();
  EXPECT_TRUE(fell_back) << "no thread was refused a hazard record";
  // The tables are still replaced and freed as before.
  ASSERT_EQ(TConLoadFile(path.c_str()), 0);
  EXPECT_EQ(UTCToUT1(kT), want.ut1);
  // Cleanup order: the SGP4 satellite is removed before its element set.
  Sgp4RemoveSat(key);
  TleRemoveSat(key);
  TConRemoveAll();
  std::remove(path.c_str());
}

}  // namespace
