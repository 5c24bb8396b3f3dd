// Shared pieces of the libFuzzer harnesses: a scratch file for the loaders that read a path,
// and the check that turns a broken property into a crash libFuzzer records.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A file of this process that the loaders open by path: an anonymous in-memory file
// (memfd) named /proc/self/fd/<n>, so nothing is left behind when a harness process dies.
// Every input is written to it before a loader reads it.
class ScratchFile {
 public:
  explicit ScratchFile(const char* tag) : fd_(memfd_create(tag, MFD_CLOEXEC)) {
    if (fd_ < 0) {
      std::perror("fuzz: memfd_create");
      std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's content with data; the path.
  const std::string& write(const std::uint8_t* data, std::size_t size) const {
    bool ok = ftruncate(fd_, 0) == 0;
    for (std::size_t done = 0; ok && done < size;) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    if (!ok) {
      std::perror("fuzz: cannot write the scratch file");
      std::abort();
    }
    return path_;
  }
  const std::string& write(const std::string& text) const {
    return write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

 private:
  int fd_;
  std::string path_;
};

// A property the harness checks failed: print why and abort, so that libFuzzer saves the
// input as a crash.
[[noreturn]] inline void fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("fuzz property violated: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond, ...) \
  do {                        \
    if (!(cond)) ::fuzz::fail(__VA_ARGS__); \
  } while (0)
