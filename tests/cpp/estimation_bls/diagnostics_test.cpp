// Diagnostics texts and switches, and the poisoning rule of the estimator's library lock.
// Oracles: the documented text forms; closed-form durations.
#include "src/estimation/batch_least_squares/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

#include "src/estimation/batch_least_squares/bls_lock.h"

using namespace orv::bls;
using std::chrono::nanoseconds;

// Each case uses the largest of ns, µs, ms and s that gives a value of at least one, printed with
// three decimals. 999999999 ns falls short of a second, so it prints as 1000.000ms, while 1234567
// ns rounds to 1.235ms.
TEST(Diagnostics, DurationsInTheLargestUnitReachingOne) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0.000ns"},           {999, "999.000ns"},        {1000, "1.000µs"},
      {1234567, "1.235ms"},     {999999999, "1000.000ms"}, {1000000000, "1.000s"},
      {2500000000LL, "2.500s"}, {125000, "125.000µs"}};
  for (const auto& [ns, text] : cases) EXPECT_EQ(format_duration(nanoseconds(ns)), text) << ns;
}

TEST(Diagnostics, SwitchesAreSetByAnyUnicodeValue) {
  struct Case {
    const char* value;  // nullptr: unset
    bool on;
  };
  // An empty value already turns a switch on, so presence matters more than content. Only the byte
  // sequences marked false read as unset.
  const Case cases[] = {{nullptr, false},       {"", true},          {"1", true},           {"0", true},
                        {"\xc3\xa9", true},       {"\xe2\x82\xac", true}, {"\xf0\x9f\x98\x80", true}, {"\xff", false},
                        {"\xc3", false},          {"\xe0\x80\x80", false}, {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false}};
  for (const auto& c : cases) {
    // Both variables take the same value each round, so the two switches are checked together.
    // They are unset after the loop so later tests see both off.
    for (const char* name : {"ORVANTIS_BLS_TIMING", "ORVANTIS_BLS_TRACE"}) {
      if (c.value)
        setenv(name, c.value, 1);
      else
        unsetenv(name);
    }
    EXPECT_EQ(timing_enabled(), c.on) << (c.value ? c.value : "unset");
    EXPECT_EQ(tracing_enabled(), c.on) << (c.value ? c.value : "unset");
  }
  unsetenv("ORVANTIS_BLS_TIMING");
  unsetenv("ORVANTIS_BLS_TRACE");
}

TEST(Diagnostics, ThreadIdentifiersAreStablePerThread) {
  const std::string mine = thread_id_text();
  // The text must be ThreadId( followed by a positive integer without leading zeros and a closing
  // parenthesis, and must be the same on every call from one thread.
  EXPECT_TRUE(std::regex_match(mine, std::regex(R"(ThreadId\([1-9][0-9]*\))"))) << mine;
  EXPECT_EQ(thread_id_text(), mine);
  std::string other;
  // A second thread must receive a different text.
  std::thread([&] { other = thread_id_text(); }).join();
  EXPECT_NE(other, mine);
}

// A throw inside with_lock reaches the caller and marks the mutex poisoned. After that, each
// with_lock throws orv::Panic without running its body. The loop runs twice to show that the first
// refusal left the mutex unlocked.
TEST(LibraryLock, FailureWhileHeldPoisonsIt) {
  PoisonableMutex m;
  EXPECT_EQ(with_lock(m, [] { return 42; }), 42);
  EXPECT_FALSE(m.poisoned());
  EXPECT_THROW(with_lock(m, []() -> int { throw std::runtime_error("holder failed"); }), std::runtime_error);
  EXPECT_TRUE(m.poisoned());
  for (int i = 0; i < 2; ++i) {  // stays poisoned, and is not left held
    try {
      with_lock(m, [] { return 0; });
      ADD_FAILURE() << "poisoned lock acquired";
    } catch (const orv::Panic& p) {
      EXPECT_STREQ(p.what(), "saal bls lock poisoned");
    }
  }
}
