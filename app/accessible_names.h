// What assistive technology calls each control of the window. The visible texts cannot tell the
// controls apart ("Set" twelve times, check boxes and edits without a caption), so each control
// with an id gets a name saying what it sets. Keyed by control id, like the template.
#pragma once

#include <string_view>

#include "app/control_ids.h"

namespace corvel {

// The name for `id`; empty where the control's visible text is its name (the buttons whose
// caption already says what they do, and which may change it, as "Set All Select" does) or for
// an id the window does not have.
std::string_view AccessibleName(ControlId id);

}  // namespace corvel
