#include "history/history_journal.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include "history/history_files.h"

namespace corvel {
namespace {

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
    error = "cannot write the history journal " + path.toStdString() + ": " + LastFileError();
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
