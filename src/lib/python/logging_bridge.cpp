/*
 * Forwards core log records to Python's logging. log queues each record under a mutex and flushes
 * at once when the calling thread holds the GIL; otherwise the record waits for flush_pending.
 * flush takes the whole queue and delivers each record through a Python logger found by name,
 * whose effective level is then cached for enabled.
 */
#include "src/lib/python/logging_bridge.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "src/bindings/kit/errors.h"
#include "src/lib/log.h"

namespace py = pybind11;

namespace orv::pylog {

namespace {

int python_level(log::Level level) {
  switch (level) {
    case log::Level::Error: return 40;
    case log::Level::Warn: return 30;
    case log::Level::Info: return 20;
    case log::Level::Debug: return 10;
    // Python's standard numbers; Trace maps to 5, below DEBUG.
    case log::Level::Trace: return 5;
  }
  return 0;
}

struct Record {
  log::Level level;
  std::string target;
  std::string message;
};

class Bridge final : public log::Logger {
 public:
  explicit Bridge(py::object logging) : logging_(std::move(logging)) {}

  bool enabled(log::Level level, std::string_view target) override {
    if (level == log::Level::Trace) return false;
    std::lock_guard<std::mutex> lock(cache_mutex_);
    // Levels are cached once at first delivery and never refreshed, so a later change to a Python
    // logger's level is not seen here.
    auto it = levels_.find(std::string(target));
    // Not yet looked up: let the record through; delivery decides.
    if (it == levels_.end()) return true;
    // For example, Info (20) against a logger at WARNING (30) is dropped.
    return python_level(level) >= it->second;
  }

  void log(log::Level level, std::string_view target, std::string message) override {
    if (level == log::Level::Trace) return;
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      queue_.push_back(Record{level, std::string(target), std::move(message)});
      pending_.store(true, std::memory_order_release);
    }
    // Records from threads without the GIL stay queued for flush_pending.
    if (PyGILState_Check()) flush();
  }

  // The caller holds the interpreter lock.
  void flush() {
    // Lets an empty queue return without taking the mutex.
    if (!pending_.load(std::memory_order_acquire)) return;
    std::deque<Record> batch;
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      // Swapping the queue out lets workers keep queuing while Python code runs during delivery.
      batch.swap(queue_);
      pending_.store(false, std::memory_order_release);
    }
    for (auto& r : batch) deliver(r);
  }

 private:
  void deliver(const Record& r) {
    PyObject *et, *ev, *etb;
    // Delivery must not clobber or leak an exception the caller is already raising.
    PyErr_Fetch(&et, &ev, &etb);  // keep any pending error of the caller
    try {
      py::object logger = logger_for(r.target);
      int lvl = python_level(r.level);
      if (logger.attr("isEnabledFor")(lvl).cast<bool>()) logger.attr("log")(lvl, r.message);
    } catch (py::error_already_set& e) {
      // A failing handler is reported through Python's unraisable hook instead of escaping into
      // core code.
      e.discard_as_unraisable("orvantis logging bridge");
    } catch (...) {
    }
    PyErr_Restore(et, ev, etb);
  }

  py::object logger_for(const std::string& target) {
    auto it = loggers_.find(target);
    if (it != loggers_.end()) return it->second;
    std::string name = target;
    // "orvantis::elements::tle" becomes "orvantis.elements.tle".
    for (std::size_t pos = 0; (pos = name.find("::", pos)) != std::string::npos;)
      name.replace(pos, 2, ".");
    py::object logger = logging_.attr("getLogger")(name);
    int level = logger.attr("getEffectiveLevel")().cast<int>();
    loggers_.emplace(target, logger);
    // loggers_ relies on the GIL, but levels_ is read by enabled from any thread, so it needs its
    // own mutex.
    std::lock_guard<std::mutex> lock(cache_mutex_);
    levels_[target] = level;
    return logger;
  }

  py::object logging_;
  std::unordered_map<std::string, py::object> loggers_;  // guarded by the interpreter lock
  std::mutex cache_mutex_;
  std::unordered_map<std::string, int> levels_;
  std::mutex queue_mutex_;
  std::deque<Record> queue_;
  std::atomic<bool> pending_{false};
};

Bridge* g_bridge = nullptr;

}  // namespace

void install() {
  py::object logging;
  try {
    logging = py::module_::import("logging");
  } catch (py::error_already_set& e) {
    throw kit::Panic(std::string("Failed to initialize python logging: ") + e.what());
  }
  // The bridge lives for the rest of the process, as Python's logging does.
  auto* bridge = new Bridge(logging);
  if (!log::set_logger(bridge)) {
    // The Python objects it holds belong to this interpreter; leave them alone.
    throw kit::unwrap_failed("SetLoggerError(())");
  }
  g_bridge = bridge;
  log::set_max_level(log::Level::Debug);
}

void flush_pending() {
  // Does nothing before install succeeds.
  if (g_bridge != nullptr) g_bridge->flush();
}

}  // namespace orv::pylog
