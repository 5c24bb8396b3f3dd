// The logging bridge: forwards the core's log records to Python's `logging`. The logger
// name is the record's target with "::" replaced by "."; loggers and their levels are
// cached at first use. A record emitted by a thread that does not hold the interpreter
// lock (a pool worker) is queued and handed to Python when the lock is next taken back
// by the system, so a worker never waits for the lock.
#pragma once

namespace orv::pylog {

// Creates the bridge and installs it as the process-wide logger with maximum level Debug.
// Throws kit::Panic when Python's logging cannot be imported or a logger is installed.
void install();

// Delivers queued records; the caller holds the interpreter lock.
void flush_pending();

}  // namespace orv::pylog
