// New random version-4 UUIDs, lower-case hyphenated (36 characters), from the operating
// system's random source.
#pragma once

#include <string>

namespace orv {
std::string new_uuid_v4();
}
