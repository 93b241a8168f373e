#include "history/history_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <cerrno>
#include <cstring>

namespace corvel {
namespace {

// The journal's file, open and locked for as long as this lives.
class LockedFile {
 public:
  explicit LockedFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~LockedFile() {
    if (fd >= 0) ::close(fd);  // releases the lock
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool Ok() const { return fd >= 0; }

  QByteArray ReadAll() const {
    QByteArray all;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
      const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
      if (got <= 0) break;
      all.append(buffer, got);
      offset += got;
    }
    return all;
  }

  bool EndsMidLine() const {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
  }

  bool Write(const QByteArray& bytes) const {
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written <= 0) return false;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool Sync() const { return ::fsync(fd) == 0; }
  void Empty() const { [[maybe_unused]] const int emptied = ::ftruncate(fd, 0); }

 private:
  int fd = -1;
};

QByteArray Line(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The whole lines' objects; a torn last line is not one of them.
std::vector<QJsonObject> Entries(const QByteArray& all) {
  std::vector<QJsonObject> entries;
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = all.indexOf('\n', start);
    if (end < 0) break;
    const QJsonDocument line = QJsonDocument::fromJson(all.mid(start, end - start));
    if (line.isObject()) entries.push_back(line.object());
    start = end + 1;
  }
  return entries;
}

const QString DB = QStringLiteral("db");
const QString RECORD = QStringLiteral("record");
const QString WRITTEN = QStringLiteral("written");
const QString ID = QStringLiteral("id");

}  // namespace

bool HistoryJournal::Append(const QString& place, const HistoryRecord& record, std::string& error) {
  LockedFile file(path);
  QByteArray bytes = Line(QJsonObject{{DB, place}, {RECORD, record}});
  // After a torn line, the new entry starts on a line of its own.
  if (file.Ok() && file.EndsMidLine()) bytes.prepend('\n');
  if (!file.Ok() || !file.Write(bytes) || !file.Sync()) {
    error = "cannot write the history journal " + path.toStdString() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void HistoryJournal::MarkWritten(const QStringList& ids) {
  if (ids.isEmpty()) return;
  LockedFile file(path);
  if (!file.Ok()) return;
  QByteArray bytes = file.EndsMidLine() ? QByteArray("\n") : QByteArray();
  for (const QString& id : ids) bytes += Line(QJsonObject{{WRITTEN, id}});
  file.Write(bytes);
}

std::vector<HistoryRecord> HistoryJournal::Unwritten(const QString& place) const {
  if (!QFileInfo::exists(path)) return {};
  LockedFile file(path);
  if (!file.Ok()) return {};
  const std::vector<QJsonObject> entries = Entries(file.ReadAll());
  QSet<QString> written;
  for (const QJsonObject& entry : entries) {
    if (entry.contains(WRITTEN)) written.insert(entry.value(WRITTEN).toString());
  }
  std::vector<HistoryRecord> records;
  for (const QJsonObject& entry : entries) {
    if (entry.value(DB).toString() != place) continue;
    HistoryRecord record = entry.value(RECORD).toObject();
    const QString id = record.value(ID).toString();
    if (id.isEmpty() || written.contains(id)) continue;
    written.insert(id);  // listed once even if appended twice
    records.push_back(std::move(record));
  }
  return records;
}

void HistoryJournal::DropWhenAllWritten() {
  if (!QFileInfo::exists(path)) return;
  LockedFile file(path);
  if (!file.Ok()) return;
  const std::vector<QJsonObject> entries = Entries(file.ReadAll());
  QSet<QString> written;
  for (const QJsonObject& entry : entries) {
    if (entry.contains(WRITTEN)) written.insert(entry.value(WRITTEN).toString());
  }
  for (const QJsonObject& entry : entries) {
    if (entry.contains(RECORD) &&
        !written.contains(entry.value(RECORD).toObject().value(ID).toString())) {
      return;
    }
  }
  file.Empty();
}

}  // namespace corvel
