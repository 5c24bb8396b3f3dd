/*
 * Maps each enum value to its display text with one exhaustive switch per type; the returned texts
 * are string literals of static storage, so callers neither copy nor free them. A value outside
 * the declared enumerators, such as one cast from a raw byte, matches no case and falls through to
 * "?".
 */
#include "src/enums/association_confidence.h"
#include "src/enums/classification.h"
#include "src/enums/covariance_type.h"
#include "src/enums/geodetic_model.h"
#include "src/enums/keplerian_type.h"
#include "src/enums/mean_equinox.h"
#include "src/enums/reference_frame.h"
#include "src/enums/time_system.h"

namespace orv {

const char* name_of(TimeSystem v) {
  switch (v) {
    case TimeSystem::UTC: return "UTC";
    case TimeSystem::TAI: return "TAI";
    case TimeSystem::UT1: return "UT1";
    case TimeSystem::TT: return "TT";
  }
  return "?";
}

const char* name_of(ReferenceFrame v) {
  switch (v) {
    case ReferenceFrame::TEME: return "TEME";
    case ReferenceFrame::EFG: return "EFG";
    case ReferenceFrame::ECR: return "ECR";
    case ReferenceFrame::J2000: return "J2000";
  }
  return "?";
}

const char* name_of(Classification v) {
  switch (v) {
    case Classification::Unclassified: return "Unclassified";
    case Classification::Confidential: return "Confidential";
    case Classification::Secret: return "Secret";
  }
  return "?";
}

// The enumerator values are the TLE ephemeris-type codes 0, 2, 4 and 6, so a cast code such as 1
// or 3 yields "?".
const char* name_of(KeplerianType v) {
  switch (v) {
    case KeplerianType::MeanKozaiGP: return "MeanKozaiGP";
    case KeplerianType::MeanBrouwerGP: return "MeanBrouwerGP";
    case KeplerianType::MeanBrouwerXP: return "MeanBrouwerXP";
    case KeplerianType::Osculating: return "Osculating";
  }
  return "?";
}

const char* name_of(MeanEquinox v) {
  switch (v) {
    case MeanEquinox::OfDate: return "OfDate";
    case MeanEquinox::OfYear: return "OfYear";
    // ReferenceFrame::J2000 also maps to "J2000", so this text alone does not tell which enum it
    // came from.
    case MeanEquinox::J2000: return "J2000";
    case MeanEquinox::B1950: return "B1950";
  }
  return "?";
}

// GeodeticModel has no zero enumerator, so a zero-initialised value yields "?".
const char* name_of(GeodeticModel v) {
  switch (v) {
    case GeodeticModel::WGS72: return "WGS72";
    case GeodeticModel::WGS84: return "WGS84";
    case GeodeticModel::EGM96: return "EGM96";
  }
  return "?";
}

const char* name_of(CovarianceType v) {
  switch (v) {
    case CovarianceType::Inertial: return "Inertial";
    case CovarianceType::Relative: return "Relative";
    case CovarianceType::Equinoctial: return "Equinoctial";
  }
  return "?";
}

const char* name_of(AssociationConfidence v) {
  switch (v) {
    case AssociationConfidence::High: return "High";
    case AssociationConfidence::Medium: return "Medium";
    case AssociationConfidence::Low: return "Low";
  }
  return "?";
}

}  // namespace orv
