/*
 * Appending rewrites the pane: its whole text is read, joined with the new line and set again, and
 * only then is the caret moved.
 */
#include "app/log_pane.h"

namespace corvel {

std::string AppendedLogText(std::string_view current, std::string_view line) {
  std::string text;
  text.reserve(current.size() + LOG_LINE_END.size() + line.size());
  text.append(current);
  // An empty pane gets no leading break.
  if (!current.empty()) text.append(LOG_LINE_END);
  text.append(line);
  return text;
}

void AppendLog(WindowServices& window, ControlId pane, std::string_view line) {
  window.SetText(pane, AppendedLogText(window.GetText(pane), line));
  window.SetCaretToEnd(pane);
}

void ClearLogUnlessBatch(WindowServices& window, ControlId pane, bool batchRunning) {
  if (!batchRunning) window.SetText(pane, "");
}

}  // namespace corvel
