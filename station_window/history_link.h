// What the station window needs of the provisioning history: to open it before anything is
// watched (a history that cannot be opened is said plainly), its place and station for the
// header, and a last chance for the database to take what is queued when the window closes.
#pragma once

#include <memory>
#include <string>

#include "history/history.h"

namespace corvel {

class HistoryLink {
 public:
  virtual ~HistoryLink() = default;
  virtual std::string Place() const = 0;
  virtual std::string Station() const = 0;
  virtual void Finish() = 0;
};

// Null with the reason when the history cannot be used.
std::unique_ptr<HistoryLink> OpenHistoryLink(const HistoryOptions& options, std::string& error);

}  // namespace corvel
