// One label made through a maker as a program makes it, the event loop run until its outcome
// comes back; the outcome must come later than Make, on this thread.
#pragma once

#include <string>

#include "label/label_maker.h"

namespace corvel::testing {

std::string MadeLabel(LabelMaker& maker, const LabelFacts& facts);

// A tracker configured on 2026-12-15 at a station with a name beyond ASCII.
LabelFacts ExampleFacts();

}  // namespace corvel::testing
