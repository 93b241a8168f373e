// A build without the history library: the history cannot be opened, so the station watches
// only with --no-history.
#include "station_window/history_link.h"

namespace corvel {

std::unique_ptr<HistoryLink> OpenHistoryLink(const HistoryOptions&, std::string& error) {
  error = "this build of corvel-station has no provisioning history; start it with --no-history";
  return nullptr;
}

}  // namespace corvel
