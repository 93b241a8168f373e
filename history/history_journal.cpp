#include "history/history_journal.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <map>
#include <optional>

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
const QString HEAD = QStringLiteral("head");
const QString ID = QStringLiteral("id");
const QString STATION = QStringLiteral("station");
const QString CHAIN_ID = QStringLiteral("chain_id");
const QString SEQ = QStringLiteral("seq");
const QString CHAIN = QStringLiteral("chain");

// The journal is read backwards this much at a time when its head is looked for.
constexpr std::int64_t TAIL = 64 * 1024;

// The place, station and link an entry tells of: a record's own link, or a head line's.
struct EntryLink {
  QString place;
  QString station;
  ChainLink link;
};

std::optional<EntryLink> LinkOf(const QJsonObject& entry) {
  QJsonObject linked;
  QString place;
  if (entry.contains(RECORD)) {
    linked = entry.value(RECORD).toObject();
    place = entry.value(DB).toString();
  } else if (entry.contains(HEAD)) {
    linked = entry.value(HEAD).toObject();
    place = linked.value(DB).toString();
  } else {
    return std::nullopt;
  }
  // Records journalled before chains have none.
  if (!linked.value(CHAIN_ID).isString() || !linked.value(CHAIN).isString()) return std::nullopt;
  return EntryLink{
      place, linked.value(STATION).toString(),
      ChainLink{linked.value(CHAIN_ID).toString().toStdString(), linked.value(SEQ).toInteger(),
                linked.value(CHAIN).toString().toStdString()}};
}

// The last link the journal holds for `place` and `station`, read from the end backwards.
std::optional<ChainLink> HeadOf(const LockedFile& file, const QString& place,
                                const QString& station) {
  const std::int64_t size = file.Size();
  for (std::int64_t window = TAIL;; window *= 2) {
    const std::int64_t from = std::max<std::int64_t>(0, size - window);
    const QByteArray tail = file.ReadFrom(from);
    // The first line of a window that starts mid-file may be cut: the next window has it.
    qsizetype end = tail.size();
    while (end > 0) {
      const qsizetype start = tail.lastIndexOf('\n', end - 1) + 1;
      if (start == 0 && from > 0) break;
      const QJsonDocument line = QJsonDocument::fromJson(tail.mid(start, end - start));
      if (line.isObject()) {
        const auto link = LinkOf(line.object());
        if (link && link->place == place && link->station == station) return link->link;
      }
      end = start - 1;
    }
    if (from == 0) return std::nullopt;
  }
}

// The ids of the records marked written.
QSet<QString> WrittenIds(const std::vector<QJsonObject>& entries) {
  QSet<QString> written;
  for (const QJsonObject& entry : entries) {
    if (entry.contains(WRITTEN)) written.insert(entry.value(WRITTEN).toString());
  }
  return written;
}

QByteArray HeadLine(const QString& place, const QString& station, const ChainLink& link) {
  return Line(QJsonObject{{HEAD, QJsonObject{{DB, place},
                                             {STATION, station},
                                             {CHAIN_ID, QString::fromStdString(link.chainId)},
                                             {SEQ, static_cast<qint64>(link.seq)},
                                             {CHAIN, QString::fromStdString(link.chain)}}}});
}

}  // namespace

bool HistoryJournal::Append(const QString& place, HistoryRecord& record, ChainLinker* linker,
                            std::string& error) {
  LockedFile file(path);
  if (linker) {
    const auto head =
        file.Ok() ? HeadOf(file, place, record.value(STATION).toString()) : std::nullopt;
    linker->Link(record, head);
  }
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
  QSet<QString> written = WrittenIds(entries);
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

std::vector<JournalHead> HistoryJournal::Heads(const QString& place) const {
  if (!QFileInfo::exists(path)) return {};
  LockedFile file(path);
  if (!file.Ok()) return {};
  const std::vector<QJsonObject> entries = Entries(file.ReadAll());
  QSet<QString> written = WrittenIds(entries);
  // What the database should hold by now: a record still waiting is not missing from it.
  std::map<QString, ChainLink> last;
  for (const QJsonObject& entry : entries) {
    const auto link = LinkOf(entry);
    if (!link || link->place != place) continue;
    if (entry.contains(RECORD) &&
        !written.contains(entry.value(RECORD).toObject().value(ID).toString())) {
      continue;
    }
    auto& head = last[link->station];
    if (link->link.seq > head.seq) head = link->link;
  }
  std::vector<JournalHead> heads;
  for (const auto& [station, link] : last) heads.push_back({station, link});
  return heads;
}

void HistoryJournal::DropWhenAllWritten() {
  if (!QFileInfo::exists(path)) return;
  LockedFile file(path);
  if (!file.Ok()) return;
  const std::vector<QJsonObject> entries = Entries(file.ReadAll());
  QSet<QString> written = WrittenIds(entries);
  // Each chain's last link stays, so that the next record extends the chain.
  std::map<std::pair<QString, QString>, ChainLink> heads;
  for (const QJsonObject& entry : entries) {
    if (entry.contains(RECORD) &&
        !written.contains(entry.value(RECORD).toObject().value(ID).toString())) {
      return;
    }
    if (const auto link = LinkOf(entry)) heads[{link->place, link->station}] = link->link;
  }
  QByteArray kept;
  for (const auto& [where, link] : heads) kept += HeadLine(where.first, where.second, link);
  // Already down to its heads: nothing to do.
  if (kept.size() == file.Size() && entries.size() == heads.size()) return;
  file.Empty();
  if (!kept.isEmpty()) {
    file.Write(kept);
    file.Sync();
  }
}

}  // namespace corvel
