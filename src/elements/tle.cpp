/*
 * Builds TLE values from text lines or from fields, loads each into the element-set store and
 * SGP4, and propagates them by key. create is the only path that loads: from_lines and
 * from_two_lines parse with the library, map its array into elements and force properties, and
 * then call create, which wraps the new key in a shared handle that unloads it when the last copy
 * goes. get_elset_array and get_xs_tle rebuild the library's inputs from the value, both for
 * loading and for writing lines. propagate_batch spreads rows over the pool, yet returns and logs
 * what a sequential loop would.
 */
#include "src/elements/tle.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "saal/src/astro.h"
#include "saal/src/lib.h"
#include "saal/src/sgp4.h"
#include "src/lib/log.h"
#include "src/lib/thread_pool.h"
#include "src/lib/uuid.h"

namespace orv {

namespace {

constexpr const char* kLogTarget = "orvantis::elements::tle";

// Float to a 32-bit integer: truncated toward zero, saturating, NaN gives 0.
int saturating_i32(double v) {
  // NaN is tested first because every comparison with NaN is false and casting it to int is
  // undefined.
  if (std::isnan(v)) return 0;
  // The bounds are checked before the cast because an out-of-range double cast to int is
  // undefined; e.g. 3e9 gives INT_MAX.
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

const char* classification_letter(Classification c) {
  switch (c) {
    case Classification::Confidential: return "C";
    case Classification::Secret: return "S";
    // Unclassified and any other value fall back to "U".
    default: return "U";
  }
}

// The first UTF-8 character of a text (valid UTF-8, as the text buffer hands it back).
std::string first_character(const std::string& text) {
  if (text.empty()) return text;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte gives the sequence length: below 0x80 one byte, 0xC0 and up two, 0xE0 three,
  // 0xF0 four, and a stray continuation byte counts as one; e.g. lead 0xC3 gives 2. substr stops
  // at the end of a short text.
  std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(0, n);
}

// The Debug record of a failed propagation: "<library text> propagating <name> TLE to
// <date-time>", the date-time being the ISO text of the day count as it stands (no
// time-system conversion; Epoch::to_iso).
void log_failure(const TLE& tle, const std::string& error, const Epoch& epoch) {
  // Checked first so the message is not formatted while Debug is off.
  if (!log::enabled(log::Level::Debug, kLogTarget)) return;
  log::emit(log::Level::Debug, kLogTarget,
            fmt::format("{} propagating {} TLE to {}", error, tle.name ? *tle.name : std::string("UNKNOWN"),
                        epoch.to_iso()));
}

// The state at the epoch's day count, or the library's error text as it came (untrimmed).
Result<CartesianState> state_at(const TLE& tle, const Epoch& epoch) {
  // Only the day count reaches the library, so the epoch's time system plays no part; the returned
  // state still carries the caller's epoch.
  auto pv = saal::sgp4::get_position_velocity(tle.key(), epoch.days_since_1950);
  if (!pv) return std::move(pv).take_error();
  return CartesianState(epoch, CartesianVector::from_array(pv->position), CartesianVector::from_array(pv->velocity),
                        ReferenceFrame::TEME);
}

// Loads the element set into the store and SGP4: its key, or the library's text with
// nothing left loaded.
Result<int64_t> load(const TLE& tle) {
  // The store load comes first because SGP4 is loaded by the store's key; if SGP4 then refuses it,
  // the store entry is removed so no key is left behind.
  auto key = saal::tle::load_arrays(tle.get_elset_array(), tle.get_xs_tle());
  if (!key) return std::move(key).take_error();
  auto loaded = saal::sgp4::load(*key);
  if (!loaded) {
    saal::tle::remove(*key);
    return std::move(loaded).take_error();
  }
  return *key;
}

// The ballistic terms an element set of this type loads, each with the fields it is made of.
std::string loaded_terms(const ForceProperties& f, KeplerianType type) {
  const std::string drag = fmt::format("drag_area {} / mass {} * drag_coefficient {}", f.drag_area, f.mass,
                                       f.drag_coefficient);
  const std::string srp =
      fmt::format("srp_area {} / mass {} * srp_coefficient {}", f.srp_area, f.mass, f.srp_coefficient);
  // The wording follows the slots get_elset_array fills for each type: XP a B-term and an AGOM,
  // osculating a drag term and an SRP term, and the GP types B* alone with its scale.
  switch (type) {
    case KeplerianType::MeanBrouwerXP:
      return fmt::format("B-term {} ({}) and AGOM {} ({})", f.drag_term(), drag, f.srp_term(), srp);
    case KeplerianType::Osculating:
      return fmt::format("drag term {} ({}) and SRP term {} ({})", f.drag_term(), drag, f.srp_term(), srp);
    default:
      return fmt::format("B* {} ({} / {})", f.b_star(), drag, kBStarScale);
  }
}

// After a failed load: whether the force properties are to blame, that is whether the same
// elements load with no drag and no SRP. Then the refusal naming the terms and their
// fields; none when the elements fail without them too, or when there is nothing to take
// away (the derivatives of the mean motion do not enter SGP4).
std::optional<std::string> refused_force_terms(const TLE& tle) {
  const ForceProperties& f = tle.force_properties;
  const KeplerianType type = tle.keplerian_state.keplerian_type;
  // GP sets carry drag only as B*, other types as drag and SRP terms; if those are already zero,
  // taking them away cannot change the load, so no probe is made.
  const bool gp = type == KeplerianType::MeanKozaiGP || type == KeplerianType::MeanBrouwerGP;
  if (gp ? f.b_star() == 0.0 : f.drag_term() == 0.0 && f.srp_term() == 0.0) return std::nullopt;
  TLE bare = tle;
  // The mean-motion derivatives are carried over, so the probe differs from the failed set only in
  // its ballistic terms.
  bare.force_properties = ForceProperties{0.0, 1.0, 0.0, 1.0, 1.0, f.mean_motion_dot, f.mean_motion_dot_dot};
  auto key = load(bare);
  // If the stripped set fails as well, the elements themselves are at fault and the caller keeps
  // the library's text alone.
  if (!key) return std::nullopt;
  // The probe is only a test load; the handle unloads its key when this function returns.
  SAALKeyHandle release(*key);
  return "force properties: the element set does not load with " + loaded_terms(f, type);
}

}  // namespace

Result<TLE> TLE::create(std::string id, int norad_id, std::optional<std::string> name,
                        Classification classification, std::string designator,
                        const KeplerianState& keplerian_state, const ForceProperties& force_properties) {
  // Checked before any load, so refused force properties never reach the libraries.
  if (auto st = check_force_properties(force_properties); !st) return std::move(st).take_error();
  TLE tle;
  tle.id = std::move(id);
  tle.norad_id = norad_id;
  tle.name = std::move(name);
  tle.classification = classification;
  tle.designator = std::move(designator);
  tle.keplerian_state = keplerian_state;
  tle.force_properties = force_properties;
  // The store gets exactly what get_elset_array and get_xs_tle derive from the fields just set.
  auto key = load(tle);
  if (!key) {
    // The probe's refusal is put in front of the original failure text, giving "force properties:
    // ...: <library text>".
    if (auto blamed = refused_force_terms(tle)) return err(*blamed + ": " + key.error());
    return std::move(key).take_error();
  }
  // Only a successful load gets a handle; every copy of the returned TLE shares this key, which is
  // unloaded when the last copy goes.
  tle.key_handle = std::make_shared<const SAALKeyHandle>(*key);
  return tle;
}

Result<TLE> TLE::from_two_lines(const std::string& line_1, const std::string& line_2) {
  // The parsed text holds the classification letter followed by the designator, the layout
  // get_xs_tle writes.
  auto parsed = saal::tle::lines_to_arrays(line_1, line_2);
  if (!parsed) return std::move(parsed).take_error();
  const auto& xa = parsed->array;
  const std::string& text = parsed->text;

  KeplerianType type;
  // The element-set type code in slot 5 picks the KeplerianType; e.g. 4 gives MeanBrouwerXP, and
  // any code other than 0, 2 or 4 is refused.
  switch (saturating_i32(xa[5])) {
    case 0: type = KeplerianType::MeanKozaiGP; break;
    case 2: type = KeplerianType::MeanBrouwerGP; break;
    case 4: type = KeplerianType::MeanBrouwerXP; break;
    default: return err("Invalid KeplerianType value");
  }
  double ecc = xa[22], incl = xa[20];
  double n = xa[25];
  // A Kozai mean motion is turned into Brouwer form before it becomes the axis, and
  // get_elset_array converts it back.
  if (type == KeplerianType::MeanKozaiGP) n = saal::astro::kozai_to_brouwer(ecc, incl, n);
  double a = saal::astro::mean_motion_to_sma(n);
  // Slots 21, 23 and 24 are the node, argument of perigee and mean anomaly, the same slots
  // get_elset_array writes; the epoch is read as UTC.
  KeplerianState state(Epoch(xa[1], TimeSystem::UTC), KeplerianElements(a, ecc, incl, xa[21], xa[23], xa[24]),
                       ReferenceFrame::TEME, type);

  // Areas and mass are set to 1, so the coefficients alone carry the line's ballistic values.
  ForceProperties force;
  force.srp_area = 1.0;
  force.drag_area = 1.0;
  force.mass = 1.0;
  force.mean_motion_dot = xa[2];
  force.mean_motion_dot_dot = xa[3];
  if (type == KeplerianType::MeanBrouwerXP) {
    force.srp_coefficient = xa[38];
    force.drag_coefficient = xa[32];
  } else {
    force.srp_coefficient = 0.0;
    // For the GP types the line's B* is kept, scaled by kBStarScale, as the drag coefficient, and
    // no SRP is kept.
    force.drag_coefficient = xa[4] * kBStarScale;
  }

  std::string first = first_character(text);
  // The trimmed letter is compared, but the error shows the untrimmed first character, whole even
  // when it takes several bytes.
  std::string letter = saal::trim(first);
  Classification classification;
  if (letter == "U") classification = Classification::Unclassified;
  else if (letter == "C") classification = Classification::Confidential;
  else if (letter == "S") classification = Classification::Secret;
  else return err("Invalid TLE classification: " + first);

  // Up to 12 characters after the letter make the designator; a text of one character or less
  // gives an empty one.
  std::string designator = saal::trim(text.size() > 1 ? text.substr(1, 12) : std::string());
  // Each parsed TLE gets a fresh random id and no name; a NORAD number beyond int range saturates.
  return create(new_uuid_v4(), saturating_i32(xa[0]), std::nullopt, classification, designator, state, force);
}

Result<TLE> TLE::from_lines(const std::string& line_1, const std::string& line_2,
                            const std::optional<std::string>& line_3) {
  // With a third line, the first line is the name line and the element lines move down by one.
  if (!line_3) return from_two_lines(line_1, line_2);
  auto tle = from_two_lines(line_2, *line_3);
  if (!tle) return tle;
  std::string name = line_1;
  // A leading "0 " is dropped before trimming; e.g. "0 SAT A  " becomes "SAT A".
  if (name.size() >= 2 && name.compare(0, 2, "0 ") == 0) name.erase(0, 2);
  // The name is set after create, and neither the array nor the text sent to the libraries
  // includes it.
  tle->name = saal::trim(name);
  return tle;
}

saal::tle::ElsetArray TLE::get_elset_array() const {
  // Value-initialised, so every slot not written below is 0.
  saal::tle::ElsetArray xa{};
  const auto& el = keplerian_state.elements;
  KeplerianType type = keplerian_state.keplerian_type;
  xa[0] = static_cast<double>(norad_id);
  xa[1] = keplerian_state.epoch.days_since_1950;
  // Written as the enum's integer value; from_two_lines accepts only the codes 0, 2 and 4.
  xa[5] = static_cast<double>(static_cast<int>(type));
  xa[20] = el.inclination;
  xa[21] = el.raan;
  xa[22] = el.eccentricity;
  xa[23] = el.argument_of_perigee;
  xa[24] = el.mean_anomaly;
  double n = saal::astro::sma_to_mean_motion(el.semi_major_axis);
  // The reverse of from_two_lines: the stored axis gives a Brouwer mean motion, which a Kozai set
  // writes back in Kozai form.
  if (type == KeplerianType::MeanKozaiGP) n = saal::astro::brouwer_to_kozai(el.eccentricity, el.inclination, n);
  xa[25] = n;
  const ForceProperties& f = force_properties;
  // Each type puts its ballistic terms in different slots; for the osculating type, slots 2 and 4
  // hold the drag and SRP terms instead of the mean-motion derivatives and B*.
  switch (type) {
    case KeplerianType::MeanKozaiGP:
    case KeplerianType::MeanBrouwerGP:
      xa[2] = f.mean_motion_dot;
      xa[3] = f.mean_motion_dot_dot;
      xa[4] = f.b_star();
      break;
    case KeplerianType::MeanBrouwerXP:
      xa[32] = f.drag_term();
      xa[38] = f.srp_term();
      break;
    case KeplerianType::Osculating:
      xa[2] = f.drag_term();
      xa[4] = f.srp_term();
      break;
  }
  return xa;
}

// The classification letter followed by the designator, the layout from_two_lines reads back.
std::string TLE::get_xs_tle() const { return std::string(classification_letter(classification)) + designator; }

Result<std::pair<std::string, std::string>> TLE::get_lines() const {
  auto lines = saal::tle::arrays_to_checked_lines(get_elset_array(), get_xs_tle());
  // The writer checks the field ranges, and its failure text passes through unchanged.
  if (!lines) return lines;
  saal::tle::fix_blank_exponent_sign(lines->first);
  auto st = saal::tle::add_check_sums(lines->first, lines->second);
  if (!st) return std::move(st).take_error();
  return lines;
}

Status TLE::check_lines() const {
  // The same checked write as get_lines, without the sign fix or check sums, which play no part in
  // whether the lines can hold the set.
  auto lines = saal::tle::arrays_to_checked_lines(get_elset_array(), get_xs_tle());
  if (!lines) return std::move(lines).take_error();
  return {};
}

Result<CartesianState> TLE::get_cartesian_state_at_epoch(const Epoch& epoch) const {
  auto state = state_at(*this, epoch);
  if (!state) {
    log_failure(*this, state.error(), epoch);
    // The Debug record gets the library text as it came, the caller the trimmed text.
    return err(saal::trim(state.error()));
  }
  return state;
}

Result<EquinoctialElements> TLE::get_equinoctial_elements_at_epoch(const Epoch& epoch) const {
  // XP sets take their equinoctial elements straight from SGP4; other types convert the Keplerian
  // slots of the full state through the library.
  if (keplerian_state.keplerian_type == KeplerianType::MeanBrouwerXP) {
    auto eq = saal::sgp4::get_equinoctial(key(), epoch.days_since_1950);
    if (!eq) return std::move(eq).take_error();
    return EquinoctialElements::from_array(*eq);
  }
  auto full = saal::sgp4::get_full_state(key(), epoch.days_since_1950);
  if (!full) return std::move(full).take_error();
  // Slots 15 to 20 are already in library order (a, e, i, mean anomaly, node, argument of
  // perigee), so they pass through unchanged.
  saal::astro::KeplerianArray lib{(*full)[15], (*full)[16], (*full)[17], (*full)[18], (*full)[19], (*full)[20]};
  return EquinoctialElements::from_array(saal::astro::keplerian_to_equinoctial(lib));
}

Result<KeplerianState> TLE::get_mean_state_at_epoch(const Epoch& epoch) const {
  auto full = saal::sgp4::get_full_state(key(), epoch.days_since_1950);
  if (!full) return std::move(full).take_error();
  const auto& f = *full;
  // The full state uses library order, so the mean anomaly (18) moves behind the node (19) and
  // argument of perigee (20).
  KeplerianElements el(f[15], f[16], f[17], f[19], f[20], f[18]);
  return KeplerianState(epoch, el, ReferenceFrame::TEME, keplerian_state.keplerian_type);
}

Result<std::vector<CartesianState>> TLE::propagate_to_epochs(const std::vector<Epoch>& epochs) const {
  // An empty epoch list returns at once, without going through the pool.
  if (epochs.empty()) return std::vector<CartesianState>{};
  auto rows = propagate_batch({*this}, epochs);
  if (!rows) return std::move(rows).take_error();
  // The one-element batch copies this TLE, and the copy shares its key handle, so nothing is
  // loaded again; its single row is the result.
  return std::move(rows->front());
}

Result<std::vector<std::vector<CartesianState>>> propagate_batch(const std::vector<TLE>& tles,
                                                                 const std::vector<Epoch>& epochs) {
  std::vector<std::vector<CartesianState>> rows(tles.size());
  // With no TLEs or no epochs every row stays empty; e.g. three TLEs and no epochs give three
  // empty rows.
  if (tles.empty() || epochs.empty()) return rows;
  struct Failure {
    std::size_t epoch = 0;
    std::string error;  // untrimmed library text
  };
  // Each slot is written only by the worker for its row, so no lock is needed.
  std::vector<std::optional<Failure>> failures(tles.size());
  // Lowest failed row so far: rows after it cannot change the outcome and are skipped.
  std::atomic<std::size_t> first_failed{tles.size()};
  pool::parallel_for(tles.size(), [&](std::size_t i) {
    // Rows after the lowest failure cannot change the outcome; a stale relaxed read only means
    // some extra work, and rows before it always run.
    if (i > first_failed.load(std::memory_order_relaxed)) return;
    auto& row = rows[i];
    row.reserve(epochs.size());
    for (std::size_t j = 0; j < epochs.size(); ++j) {
      auto s = state_at(tles[i], epochs[j]);
      if (!s) {
        failures[i] = Failure{j, s.error()};
        std::size_t cur = first_failed.load(std::memory_order_relaxed);
        // Lowers first_failed to i unless another worker already stored a lower row; a failed
        // compare_exchange_weak reloads cur, so the loop stops once cur <= i.
        while (i < cur && !first_failed.compare_exchange_weak(cur, i, std::memory_order_relaxed)) {
        }
        return;
      }
      row.push_back(*s);
    }
  });
  // Every row before the first failed one ran to its end, so the first failure in input
  // order is the one a sequential loop meets; only that one is logged, as there.
  for (std::size_t i = 0; i < tles.size(); ++i) {
    // The scan runs on the calling thread in input order, so the lowest failed row decides, and
    // only its record is logged.
    if (!failures[i]) continue;
    log_failure(tles[i], failures[i]->error, epochs[failures[i]->epoch]);
    // The library text is trimmed only in the returned error; the log keeps it untrimmed.
    return err("CPU propagation failed: " + saal::trim(failures[i]->error));
  }
  return rows;
}

}  // namespace orv
