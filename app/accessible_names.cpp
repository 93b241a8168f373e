#include "app/accessible_names.h"

#include <algorithm>
#include <array>

#include "app/group_controls.h"

namespace corvel {
namespace {

// The controls of no settings group; each group's controls are named in its row
// (app/group_controls.cpp). The IP address control's four fields are named after it,
// ", octet 1" to ", octet 4".
constexpr std::array OTHER_NAMES = {
    NamedControl{IDC_COMBO_PORT, "Serial port"},
    NamedControl{IDC_EDIT_LOG, "Log"},
};

}  // namespace

std::string_view AccessibleName(ControlId id) {
  if (const std::string_view name = GroupControlName(id); !name.empty()) return name;
  const auto it = std::find_if(OTHER_NAMES.begin(), OTHER_NAMES.end(),
                               [id](const NamedControl& row) { return row.id == id; });
  return it == OTHER_NAMES.end() ? std::string_view() : it->name;
}

}  // namespace corvel
