// TLE: a two-line element set held as a value (identity, mean elements, force
// properties) and, at the same time, loaded into the element-set store and SGP4 under a
// satellite key shared by all clones. The semi-major axis held is always that of the
// Brouwer mean motion, also for a Kozai (type 0) set.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saal/src/tle.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/equinoctial_elements.h"
#include "src/elements/keplerian_state.h"
#include "src/elements/saal_key_handle.h"
#include "src/enums/classification.h"
#include "src/lib/result.h"
#include "src/propagation/force_properties.h"

namespace orv {

struct TLE {
  std::string id;
  std::string designator;
  std::optional<std::string> name;
  KeplerianState keplerian_state;
  ForceProperties force_properties;
  SharedKeyHandle key_handle;  // empty: no key (0 is passed to the libraries)
  int norad_id = 99999;
  Classification classification = Classification::Unclassified;

  // Loads a new element set into the store and SGP4 (each call a key of its own). Force
  // properties that check_force_properties refuses are refused with its text before any
  // load. When the load fails but the same elements load without drag and SRP, the text
  // names the ballistic terms and their fields ("force properties: the element set does
  // not load with B* ... (drag_area ... / mass ... * drag_coefficient ...)") before the
  // library's; otherwise it is the library's.
  static Result<TLE> create(std::string id, int norad_id, std::optional<std::string> name,
                            Classification classification, std::string designator,
                            const KeplerianState& keplerian_state, const ForceProperties& force_properties);
  // Two element lines, or a name line and two element lines.
  static Result<TLE> from_lines(const std::string& line_1, const std::string& line_2,
                                const std::optional<std::string>& line_3 = std::nullopt);
  static Result<TLE> from_two_lines(const std::string& line_1, const std::string& line_2);

  int64_t key() const { return key_handle ? key_handle->key() : 0; }

  // The element-set array and text handed to the libraries.
  saal::tle::ElsetArray get_elset_array() const;
  std::string get_xs_tle() const;
  // Line 1 and line 2 with check digits (no name line). The record holds no element set
  // number, revolution number or XP mean-motion derivatives: they are written as 0. An
  // element set that the lines cannot hold (a field out of its range, see the README's
  // "TLE lines") fails with the writer's text naming the first such field.
  Result<std::pair<std::string, std::string>> get_lines() const;
  // Whether the lines can hold this element set: that failure of get_lines, or nothing.
  Status check_lines() const;

  // SGP4 state (TEME) at the epoch's day count as it stands (read as UTC); the state
  // carries the given epoch. A failure logs a Debug record (target
  // "orvantis::elements::tle") and returns the library's text trimmed.
  Result<CartesianState> get_cartesian_state_at_epoch(const Epoch& epoch) const;
  Result<EquinoctialElements> get_equinoctial_elements_at_epoch(const Epoch& epoch) const;
  // SGP4 mean elements at the epoch, as a state of this TLE's type in TEME.
  Result<KeplerianState> get_mean_state_at_epoch(const Epoch& epoch) const;
  // One state per epoch in order; the first failure ends it ("CPU propagation failed: ...").
  Result<std::vector<CartesianState>> propagate_to_epochs(const std::vector<Epoch>& epochs) const;
};

// The batch propagation rule: one row per TLE, one state per epoch, in input order; the
// first failure in input order fails the whole batch with "CPU propagation failed: {}"
// and no partial result. Rows are computed on the process-wide pool (rows after a failed
// one are skipped); the result, the error and the one Debug record of the failure are
// those of a sequential loop. The record is emitted on the calling thread.
Result<std::vector<std::vector<CartesianState>>> propagate_batch(const std::vector<TLE>& tles,
                                                                 const std::vector<Epoch>& epochs);

}  // namespace orv
