// Slots as the entries of one folder (`--watch-dir DIR`): an entry that appears, a device node or
// a symbolic link to one, is a tracker plugged in under the entry's name; its removal is the
// unplug. inotify on the folder alone, read through a QSocketNotifier: no polling, no watch per
// entry. Names starting with a dot are left alone (temporary names of tools that link by rename).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/slot_watch.h"

namespace corvel {

// Why DIR cannot be watched (missing, not a folder); none when it can be tried.
std::optional<std::string> WatchedFolderProblem(const QString& dir);

class FolderWatch final : public QObject, public SlotWatch {
  Q_OBJECT

 public:
  explicit FolderWatch(QString dir, QObject* parent = nullptr);
  ~FolderWatch() override;

  bool Start(bool includePresent, std::string& error) override;

 private:
  enum class Kind { Tracker, LeftAlone, NotSerial };
  struct Entry {
    Kind kind = Kind::Tracker;
    std::string identity;  // what the name stood for: a changed one is a new tracker
    bool listed = false;   // found by the listing at start, no event seen for it yet
  };

  void ReadEvents();
  // Brings one name in line with what the folder holds now. `recreated`: the name was made again
  // since it was last looked at (a replug faster than one batch of events).
  void Reconcile(const std::string& name, bool recreated, bool present);
  void Rescan();
  void Lose(const std::string& reason);
  std::vector<std::string> Listing() const;

  QString dir;
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::map<std::string, Entry> entries;
};

}  // namespace corvel
