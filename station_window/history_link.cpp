#include "station_window/history_link.h"

namespace corvel {
namespace {

// The journal holds every record already; this only spares the database a replay at next start.
constexpr std::chrono::milliseconds FINISH_TIMEOUT{3000};

class OpenedHistory final : public HistoryLink {
 public:
  explicit OpenedHistory(std::unique_ptr<History> history) : history(std::move(history)) {}
  std::string Place() const override { return history->Place().toStdString(); }
  std::string Station() const override { return history->Station().toStdString(); }
  void Finish() override { history->Finish(FINISH_TIMEOUT); }

 private:
  std::unique_ptr<History> history;
};

}  // namespace

std::unique_ptr<HistoryLink> OpenHistoryLink(const HistoryOptions& options, std::string& error) {
  auto history = History::Open(options, error);
  if (!history) return nullptr;
  return std::make_unique<OpenedHistory>(std::move(history));
}

}  // namespace corvel
