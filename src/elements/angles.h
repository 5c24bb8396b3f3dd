// The two angle conversion factors of the system. An angle is converted by multiplying it
// by one of them, never by dividing.
#pragma once

namespace orv {

// Radians to degrees: multiply an angle in radians.
inline constexpr double kRadToDeg = 57.29577951308232;
// Degrees to radians: multiply an angle in degrees.
inline constexpr double kDegToRad = 0.017453292519943295;

}  // namespace orv
