/*
 * Turns inotify events on one folder into plug and unplug calls, using the events only as hints of
 * which names to look at. Start sets the watch and takes the first listing; from then on the
 * notifier calls ReadEvents, which drains the queue and hands each touched name to Reconcile, or
 * goes through Rescan when events were dropped. Reconcile compares the name's present identity
 * with the one kept in `entries` to tell an unchanged entry from a removed or new one. Losing the
 * folder ends the watch in Lose.
 */
#include "station/folder_watch.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace corvel {
namespace {

constexpr std::uint32_t ENTRY_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t SELF_EVENTS = IN_DELETE_SELF | IN_MOVE_SELF;

bool Hidden(const std::string& name) {
  return name.empty() || name[0] == '.';
}

// What an entry stands for: a character device (its real path and number), or why it is not one.
struct Resolved {
  bool exists = false;
  bool device = false;
  std::string path;  // the device's own path, when one
  std::string key;   // its device number
  std::string why;   // when not a device
};

Resolved Resolve(const std::string& path) {
  Resolved resolved;
  struct stat link {};
  // lstat looks at the entry itself and stat at its target, so a dangling link exists but is no
  // device, while an entry already gone counts as absent.
  if (lstat(path.c_str(), &link) != 0) return resolved;
  resolved.exists = true;
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) {
    resolved.why = "a link to nothing";
    return resolved;
  }
  if (!S_ISCHR(target.st_mode)) {
    resolved.why = S_ISDIR(target.st_mode)   ? "a folder"
                   : S_ISREG(target.st_mode) ? "a file"
                   : S_ISBLK(target.st_mode) ? "a block device"
                                             : "not a device";
    return resolved;
  }
  char real[PATH_MAX];
  resolved.device = true;
  resolved.path = realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  resolved.key = std::to_string(static_cast<unsigned long long>(target.st_rdev));
  return resolved;
}

// Distinguishes a new tracker under an old name: a link pointing elsewhere, another node.
std::string Identity(const std::string& path, const Resolved& resolved) {
  // Both the entry's own inode and the device behind it count: a link left in place but leading to
  // another device number gives a different string.
  struct stat link {};
  lstat(path.c_str(), &link);
  return std::to_string(link.st_ino) + ":" + resolved.key + ":" + resolved.path;
}

}  // namespace

FolderWatch::FolderWatch(QString watched, QObject* parent)
    : QObject(parent), dir(std::move(watched)) {}

FolderWatch::~FolderWatch() {
  // The notifier goes before the descriptor it watches is closed.
  notifier.reset();
  if (fd >= 0) ::close(fd);
}

std::optional<std::string> WatchedFolderProblem(const QString& dir) {
  const QFileInfo info(dir);
  if (!info.exists()) return dir.toStdString() + ": no such folder";
  if (!info.isDir()) return dir.toStdString() + ": not a folder";
  return std::nullopt;
}

bool FolderWatch::Start(bool includePresent, std::string& error) {
  if (const auto problem = WatchedFolderProblem(dir)) {
    error = *problem;
    return false;
  }
  fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot watch ") + dir.toStdString() + ": " + std::strerror(errno);
    return false;
  }
  const QByteArray path = QFile::encodeName(dir);
  // IN_ONLYDIR makes the call fail if the path stopped being a folder after the check above.
  if (inotify_add_watch(fd, path.constData(), ENTRY_EVENTS | SELF_EVENTS | IN_ONLYDIR) < 0) {
    // The text is built before close(), which may overwrite errno.
    error = std::string("cannot watch ") + dir.toStdString() + ": " + std::strerror(errno);
    ::close(fd);
    fd = -1;
    return false;
  }
  // Watching before listing: an entry made in between is seen twice at worst, never missed.
  for (const std::string& name : Listing()) {
    if (includePresent) {
      Reconcile(name, false, true);
      // The entry may have vanished since the listing; without this check, operator[] would create
      // a tracker that is not there.
      if (entries.count(name) != 0) entries[name].listed = true;
    } else {
      // The empty identity marks an entry that was never resolved; Reconcile() leaves it alone
      // until it is removed or made again.
      entries[name] = Entry{Kind::LeftAlone, {}, false};
    }
  }
  notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
  return true;
}

std::vector<std::string> FolderWatch::Listing() const {
  std::vector<std::string> names;
  const QByteArray path = QFile::encodeName(dir);
  DIR* listing = opendir(path.constData());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!Hidden(name)) names.push_back(name);
  }
  closedir(listing);
  return names;
}

void FolderWatch::ReadEvents() {
  // Every event queued now, then each name touched looked at once: a link made under a temporary
  // name and renamed, or a quick replug, comes to what the folder holds after the batch.
  std::vector<std::string> order;
  std::set<std::string> recreated;
  bool overflow = false;
  std::string lost;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // The descriptor does not block, so an empty queue gives -1 and ends the loop.
    if (n <= 0) break;
    for (const char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // `len` covers the name with its padding, so the next event starts after both.
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) overflow = true;
      if (event->mask & IN_DELETE_SELF) lost = "the folder " + dir.toStdString() + " was removed";
      if (event->mask & IN_MOVE_SELF) lost = "the folder " + dir.toStdString() + " was moved away";
      // The kernel also sends IN_IGNORED after the folder's removal, so a more exact reason
      // already found is kept.
      if (event->mask & IN_IGNORED && lost.empty()) {
        lost = "the folder " + dir.toStdString() + " can no longer be watched";
      }
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (Hidden(name)) continue;
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
      if (event->mask & (IN_CREATE | IN_MOVED_TO)) recreated.insert(name);
    }
  }
  if (overflow) {
    Rescan();
  } else {
    const std::string base = QFile::encodeName(dir).toStdString() + "/";
    for (const std::string& name : order) {
      struct stat status {};
      Reconcile(name, recreated.count(name) != 0, lstat((base + name).c_str(), &status) == 0);
    }
  }
  // Done last, so that the names touched in this batch are settled before the loss is told.
  if (!lost.empty()) Lose(lost);
}

void FolderWatch::Rescan() {
  // Events were lost: every name known or listed is looked at again.
  std::set<std::string> names;
  for (const auto& [name, entry] : entries) names.insert(name);
  for (const std::string& name : Listing()) names.insert(name);
  const std::string base = QFile::encodeName(dir).toStdString() + "/";
  for (const std::string& name : names) {
    struct stat status {};
    Reconcile(name, false, lstat((base + name).c_str(), &status) == 0);
  }
}

void FolderWatch::Reconcile(const std::string& name, bool recreated, bool present) {
  const std::string path = QFile::encodeName(dir).toStdString() + "/" + name;
  const Resolved resolved = present ? Resolve(path) : Resolved{};
  const std::string identity = resolved.exists ? Identity(path, resolved) : std::string{};
  const auto known = entries.find(name);
  if (known != entries.end()) {
    // An entry listed at start may also have its creation queued: the same one, not a replug.
    const bool same = resolved.exists && known->second.identity == identity;
    const bool listed = std::exchange(known->second.listed, false);
    // With `recreated` set, an equal identity still counts as a replug: removing and remaking `a`
    // in one batch gives onUnplugged, then onPlugged. `listed` excuses that once, since the
    // exchange above clears it.
    if (same && (!recreated || listed)) return;
    if (resolved.exists && !recreated && known->second.kind == Kind::LeftAlone &&
        known->second.identity.empty()) {
      return;  // present at start and still there
    }
    const Kind kind = known->second.kind;
    entries.erase(known);
    // Only a name held as a tracker is told as unplugged. Its entry is erased first, so the map is
    // already up to date when the callback runs.
    if (kind == Kind::Tracker && onUnplugged) onUnplugged(name);
  }
  if (!resolved.exists) return;
  if (!resolved.device) {
    // Keeping the identity stops the notice from being repeated by a rescan while the entry stays
    // the same.
    entries[name] = Entry{Kind::NotSerial, identity, false};
    if (onNotice) onNotice(name + ": not a serial device (" + resolved.why + "); left alone");
    return;
  }
  entries[name] = Entry{Kind::Tracker, identity, false};
  if (onPlugged) onPlugged(PluggedEntry{name, resolved.path, resolved.key});
}

void FolderWatch::Lose(const std::string& reason) {
  notifier.reset();
  if (fd >= 0) ::close(fd);
  // -1 keeps the destructor from closing the descriptor again, when its number may already belong
  // to another file.
  fd = -1;
  if (onLost) onLost(reason);
}

}  // namespace corvel
