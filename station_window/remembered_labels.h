// The station's labels as last chosen in "Labels...", kept for the next start in the station's
// settings (station_window/station_settings.h); the command line's --label-* options come before
// them.
#pragma once

#include <optional>

#include "label/label_choice.h"

namespace corvel {

// None until labels have been chosen at this station.
std::optional<LabelChoice> RememberedLabels();
void RememberLabels(const LabelChoice& choice);

}  // namespace corvel
