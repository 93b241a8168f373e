/*
 * Builds the refusal lines of one file, keeping the first and only counting the rest; Finish has
 * to come last.
 */
#include "profile/refusal_list.h"

namespace corvel {

void RefusalList::Counted(std::string line) {
  // The count grows past the limit: after 13 refusals, 10 lines stand and Finish reports 3 more.
  if (count++ < REFUSALS_SHOWN_MAX) lines.push_back(std::move(line));
}

void RefusalList::Add(const std::string& text) {
  Counted(fileName + ": " + text);
}

void RefusalList::AddAtLine(std::size_t lineNumber, const std::string& text) {
  Counted(fileName + ":" + std::to_string(lineNumber) + ": " + text);
}

void RefusalList::AddForFile(const std::string& text) {
  lines.push_back(fileName + ": " + text);
}

void RefusalList::Finish() {
  if (count > REFUSALS_SHOWN_MAX) {
    AddForFile(std::to_string(count - REFUSALS_SHOWN_MAX) + " more refusals not shown");
  }
}

}  // namespace corvel
