// The library interface frame: text fields, trimming, asset directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "saal/src/lib.h"
#include "saalengine/dllmain.h"

namespace {

// Every character is one byte, so the expected size is min(length, 512): 513 and 600 are cut to
// 512 and shorter texts stay whole. Byte 512 of the buffer must be a terminator for every length,
// the empty text included.
TEST(GetSetString, CutsAt512BytesAndKeepsShorterTextWhole) {
  struct Case {
    std::size_t length;
    std::size_t expected;
  } cases[] = {{0, 0}, {1, 1}, {511, 511}, {512, 512}, {513, 512}, {600, 512}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    saal::GetSetString s(text);
    EXPECT_EQ(s.value().size(), c.expected) << c.length;
    EXPECT_EQ(s.c_str()[512], '\0');
  }
}

TEST(GetSetString, InteriorNulEndsTheText) {
  // The length constructor keeps the embedded NUL, so all seven bytes reach GetSetString; only the
  // three before the NUL come back.
  std::string text("abc\0def", 7);
  EXPECT_EQ(saal::GetSetString(text).value(), "abc");
}

TEST(GetSetString, InvalidUtf8BecomesReplacementCharacter) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\xff" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // valid two-byte sequences stay
      {"x\xE2\x82", "x\xEF\xBF\xBD"},               // truncated three-byte sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(saal::GetSetString(c.in).value(), c.out) << c.in;
}

TEST(GetSetString, MultiByteCharacterCutAt512IsReplaced) {
  std::string text(511, 'a');
  // 511 + 2 = 513 bytes, so the 512-byte cut keeps only the lead byte of the two-byte character,
  // and that lone byte is replaced.
  text += "\xC3\xA9";  // the cut falls inside this character
  std::string v = saal::GetSetString(text).value();
  EXPECT_EQ(v, std::string(511, 'a') + "\xEF\xBF\xBD");
}

// Blanks inside the text, as in "a b", stay; text made only of white space trims to empty, like
// the empty text.
TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n x \x0B\x0C", "x"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},        // U+00A0 and U+3000
      {"\xE2\x80\xAF" "x" "\xE2\x80\x8A", "x"},  // U+202F, U+200A
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},  // U+200B is not white space
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(saal::trim(c.in), c.out) << c.in;
}

TEST(LastError, ComesBackExactlyAsWrittenTrailingBlanksIncluded) {
  DllSetLastErrMsg("something failed   ");
  EXPECT_EQ(saal::get_last_error_message(), "something failed   ");
}

// The worker writes its own message after the main thread's; neither overwrites the other.
TEST(LastError, IsKeptPerThread) {
  DllSetLastErrMsg("main thread");
  std::string other;
  std::thread t([&] {
    DllSetLastErrMsg("worker");
    other = saal::get_last_error_message();
  });
  t.join();
  EXPECT_EQ(other, "worker");
  EXPECT_EQ(saal::get_last_error_message(), "main thread");
}

// The refused mode must not block a later valid one: mode 1 is then accepted and read back through
// GetAllKeyMode.
TEST(KeyMode, InvalidModeIsAnErrorWithText) {
  auto st = saal::set_key_mode(7);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find("key mode"), std::string::npos);
  EXPECT_TRUE(saal::set_key_mode(1).ok());
  EXPECT_EQ(GetAllKeyMode(), 1);
}

class AssetDirectory : public ::testing::Test {
 protected:
  // Unsetting the variable keeps a value set by one test from reaching the next.
  void TearDown() override { unsetenv("SAAL_ASSET_DIRECTORY"); }
};

TEST_F(AssetDirectory, EnvironmentPathThatExistsIsUsedUnchanged) {
  auto dir = std::filesystem::temp_directory_path();
  setenv("SAAL_ASSET_DIRECTORY", dir.c_str(), 1);
  EXPECT_EQ(saal::get_asset_directory(), dir.string());
}

TEST_F(AssetDirectory, MissingPathFallsBackToTheExecutablesDirectory) {
  setenv("SAAL_ASSET_DIRECTORY", "/no/such/orvantis/dir", 1);
  // /proc/self/exe is the running test binary, so the expected fallback is the directory holding
  // it.
  auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(saal::get_asset_directory(), exe.parent_path().string());
}

}  // namespace
