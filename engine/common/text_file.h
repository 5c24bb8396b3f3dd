// Reading a whole text file as lines (engine-internal, header-only; used by libsensor,
// libobs and libtimefunc).
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace saalengine::textfile {

// Splits text into lines at each line end: LF, CR LF or a CR alone (old Mac files), in any
// mix; the line ends are not kept. A last line without a line end counts as a line; text
// that ends with a line end has no empty line after it.
inline void split_lines(const std::string& data, std::vector<std::string>* lines) {
  lines->clear();
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    lines->emplace_back(data, start, end - start);
    start = end + 1;
    if (end < data.size() && data[end] == '\r' && start < data.size() && data[start] == '\n')
      ++start;
  }
}

// Reads the whole file and splits it as split_lines does. False with *err naming the file
// and the system's reason when it cannot be opened or read (a directory included); kind
// names the file in that text ("B3 file", "sensor file").
inline bool read_lines(const char* path, const char* kind, std::vector<std::string>* lines,
                       std::string* err) {
  // Closed on every way out, an exception (out of memory) included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  std::FILE* f = file.get();
  if (f == nullptr) {
    *err = "cannot open " + std::string(kind) + " '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::string data;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  file.reset();
  if (failed) {
    *err = "cannot read " + std::string(kind) + " '" + path + "': " + std::strerror(e);
    return false;
  }
  split_lines(data, lines);
  return true;
}

}  // namespace saalengine::textfile
