// The log pane's rules: lines joined by CR LF with none after the last, text the operator typed
// kept, the caret left at the end so the last line shows.
#pragma once

#include <string>
#include <string_view>

#include "app/window_services.h"

namespace corvel {

inline constexpr std::string_view LOG_LINE_END = "\r\n";

// The pane's new text after appending `line` to `current`.
std::string AppendedLogText(std::string_view current, std::string_view line);

void AppendLog(WindowServices& window, ControlId pane, std::string_view line);

// Commands empty the pane before their first line, except while a batch runs.
void ClearLogUnlessBatch(WindowServices& window, ControlId pane, bool batchRunning);

}  // namespace corvel
