/*
 * Generates a random version-4 UUID and returns its 36-character lower-case text.
 */
#include "src/lib/uuid.h"

#include <uuid/uuid.h>

namespace orv {

std::string new_uuid_v4() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace orv
