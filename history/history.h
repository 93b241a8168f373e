// The provisioning history.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "protocol/frame.h"
#include "provision/tracker_report.h"

namespace corvel {
struct HistoryOptions {
  bool enabled = true;      // false with --no-history
  QString db;               // --history; empty: $XDG_DATA_HOME/corvel-config/history.sqlite
  QString station;          // --station; empty: the host name
  QString keyFile;          // --history-key; empty: $XDG_CONFIG_HOME/corvel-config/history.key
  bool skipDone = false;    // --skip-done
  QString profileName;      // the profile's file name (the record's `profile`)
};

struct DoneBefore {
  std::chrono::system_clock::time_point started;
  std::string station;
  std::optional<std::string> slot;
};

class History final : public QObject {
  Q_OBJECT
 public:
  // Opens (creating on first use) the history; null with the reason when it cannot be used
  // (the caller exits with status 2 before anything is opened or sent).
  static std::unique_ptr<History> Open(const HistoryOptions& options, std::string& error);
  QString Place() const;     // for people: the file path, or the postgresql:// string (no password)
  QString Station() const;
  bool SkipDone() const;
  // The keyed fingerprint of every frame a session sends after Read Info, the device ID's included.
  std::string Fingerprint(std::span<const CommandFrame> frames) const;
  // Off the ports' thread: does `imei` already have an `ok` record with this fingerprint?
  // `answer` runs later on the caller's thread.
  void LookUpDone(std::string imei, std::string fingerprint,
                  std::function<void(std::optional<DoneBefore>)> answer);
  // One finished session: appended to the local journal (fsynced), then queued for the database.
  // `journaled` runs on the caller's thread once the record is safe in the journal; the report
  // line is written then.
  void Record(const TrackerReport& report, const std::string& fingerprint,
              const std::optional<std::string>& deviceId, std::function<void()> journaled);
  // Records journaled but not yet in the database.
  std::size_t Waiting() const;
  // At the end of a run: gives the database up to `timeout` to take what is queued.
  void Finish(std::chrono::milliseconds timeout);
};
}
