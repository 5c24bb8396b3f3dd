/*
 * Reads a whole file with POSIX open and read, and splits it into lines on LF, CR LF or a lone CR.
 * Bytes gather in a running line across reads; each finished line is checked for UTF-8 validity
 * and NUL bytes before it is kept. Fd closes the descriptor on every return path. The first error
 * stops the read and names its line.
 */
#include "src/catalogs/text_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orv::catalogs {

namespace {

// This is the number of bytes per read call. A line may span any number of reads, because bytes
// accumulate between them.
constexpr std::size_t kBufferSize = 8192;

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Closes a file descriptor on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The reason line `text` cannot be used, or the empty text.
std::string line_fault(const std::string& text) {
  std::size_t bad = first_invalid_utf8(text);
  if (bad != std::string::npos) {
    char buf[96];
    // The column is one-based and points at the lead byte of the bad sequence, which is where
    // first_invalid_utf8 reports, not at the offending byte within it.
    std::snprintf(buf, sizeof buf, "not valid UTF-8 text (byte 0x%02X at column %zu)",
                  static_cast<unsigned>(static_cast<unsigned char>(text[bad])), bad + 1);
    return buf;
  }
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) return "holds a NUL character at column " + std::to_string(nul + 1);
  return {};
}

}  // namespace

std::size_t first_invalid_utf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Lead bytes 0x80–0xC1 and 0xF5–0xFF fall to the final else: stray continuation bytes,
    // overlong two-byte leads and leads beyond U+10FFFF. The sequence E0 80 80 fails at its second
    // byte, which is below 0xA0.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // no overlong forms
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      return i;
    }
    // A sequence cut short by the end of the text is invalid. This check also keeps the following
    // byte reads inside the text.
    if (i + len > n) return i;
    if (s[i + 1] < lo || s[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    i += len;
  }
  return std::string::npos;
}

Result<std::vector<std::string>> read_text_lines(const std::string& path) {
  // c_str() would end the name at an embedded NUL and open a different file.
  if (path.find('\0') != std::string::npos)
    return err("Unable to open file: file name contained an unexpected NUL byte");
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return err("Unable to open file: " + os_error(errno));

  std::vector<std::string> lines;
  std::string current;
  auto finish_line = [&]() -> Status {
    // The byte-order mark is tested only when the first line is finished, so a mark split across
    // two reads is still seen. A file holding only the mark yields one empty line.
    if (lines.empty() && current.compare(0, 3, "\xEF\xBB\xBF") == 0) current.erase(0, 3);
    std::string fault = line_fault(current);
    if (!fault.empty())
      return err("Unable to read " + path + " at line " + std::to_string(lines.size() + 1) + ": " + fault);
    lines.push_back(std::move(current));
    current.clear();
    return {};
  };

  char buf[kBufferSize];
  bool after_cr = false;  // the last byte read was a CR: an LF right after it is its pair
  while (true) {
    ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return err("Unable to read " + path + " at line " + std::to_string(lines.size() + 1) + ": " +
                 os_error(errno));
    }
    if (got == 0) break;
    const char* p = buf;
    const char* end = buf + got;
    if (after_cr && *p == '\n') ++p;  // a CR LF split between two reads
    after_cr = false;
    while (p < end) {
      const char* eol = std::find_if(p, end, [](char c) { return c == '\n' || c == '\r'; });
      current.append(p, eol);
      if (eol == end) break;
      if (auto st = finish_line(); !st) return std::move(st).take_error();
      p = eol + 1;
      // After a CR, a following LF is skipped now, or at the start of the next read when the CR
      // was the buffer's last byte.
      if (*eol == '\r') {
        if (p == end) after_cr = true;
        else if (*p == '\n') ++p;
      }
    }
  }
  // A trailing empty line is not added, so a file that ends with a line end gains no extra line.
  if (!current.empty()) {
    if (auto st = finish_line(); !st) return std::move(st).take_error();
  }
  return lines;
}

}  // namespace orv::catalogs
