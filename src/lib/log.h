// The logging facade of the core. Records carry a level, a target (a module path such as
// "orvantis::elements::tle") and a message; one process-wide logger receives them. The
// module installs a logger that forwards to Python's logging; without one, records are
// dropped. Records finer than the maximum level (Debug by default once a logger is
// installed; Trace never passes) are dropped before any formatting.
#pragma once

#include <string>
#include <string_view>

namespace orv::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) = 0;
  virtual void log(Level level, std::string_view target, std::string message) = 0;
};

// Installs the process-wide logger; false if one is installed already (it stays).
bool set_logger(Logger* logger);
bool has_logger();
void set_max_level(Level level);
Level max_level();

bool enabled(Level level, std::string_view target);
void emit(Level level, std::string_view target, std::string message);

}  // namespace orv::log
