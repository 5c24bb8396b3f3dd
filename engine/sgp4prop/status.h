// Status codes of libsgp4prop besides the SGP4 core's 1..8 (sgp4::Error) (engine-internal).
#pragma once

namespace saalengine::sgp4prop {

enum Status : int {
  kUnknownKey = 101,         // no satellite initialised under the key / no element set stored
  kInvalidArgument = 102,    // a NULL buffer, an unknown time type, a key out of range
  kInvalidElementSet = 103,  // element set fields SGP4 cannot use (type, osculating set)
  kSrpEccentricity = 104,    // radiation pressure drove the eccentricity to 1
  kLineWriting = 105,        // the re-epoched set does not fit the two-line format
  kSrpSpan = 106,            // a time beyond the radiation-pressure integration's reach
  kInternalError = 107,      // out of memory or another failure inside the engine
  kResonanceSpan = 108,      // a time beyond the kept resonance integration's reach
};

}  // namespace saalengine::sgp4prop
