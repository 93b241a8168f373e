/*
 * Refuses a row's two keys together, joined by a comma as one name.
 */
#include "profile/group_keys.h"

namespace corvel {

void GroupReader::RefusePair(std::string_view rule) {
  refusals.Key(std::string(row.keys[0].name) + ", " + std::string(row.keys[1].name), rule);
}

}  // namespace corvel
