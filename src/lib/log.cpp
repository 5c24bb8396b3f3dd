/*
 * Holds the process-wide logger and maximum level in two atomics. set_logger installs only once,
 * and enabled and emit drop a record above the level before touching the logger. Level 0 passes
 * nothing until set_max_level raises it.
 */
#include "src/lib/log.h"

#include <atomic>

namespace orv::log {

namespace {
std::atomic<Logger*> g_logger{nullptr};
// 0: off (no logger yet).
std::atomic<int> g_max_level{0};
}  // namespace

bool set_logger(Logger* logger) {
  Logger* expected = nullptr;
  // Succeeds only while no logger is set; a later call leaves the first one in place.
  return g_logger.compare_exchange_strong(expected, logger);
}

bool has_logger() { return g_logger.load() != nullptr; }

void set_max_level(Level level) { g_max_level.store(static_cast<int>(level)); }

Level max_level() { return static_cast<Level>(g_max_level.load()); }

bool enabled(Level level, std::string_view target) {
  // The relaxed load is only a cheap filter; the acquire load below pairs with the installing
  // exchange, so the logger is seen fully built.
  if (static_cast<int>(level) > g_max_level.load(std::memory_order_relaxed)) return false;
  Logger* l = g_logger.load(std::memory_order_acquire);
  return l != nullptr && l->enabled(level, target);
}

void emit(Level level, std::string_view target, std::string message) {
  if (static_cast<int>(level) > g_max_level.load(std::memory_order_relaxed)) return;
  Logger* l = g_logger.load(std::memory_order_acquire);
  if (l != nullptr) l->log(level, target, std::move(message));
}

}  // namespace orv::log
