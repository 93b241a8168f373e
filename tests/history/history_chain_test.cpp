// The chain of a station's records: what the verifier names when records are changed, removed,
// added or reordered without the key, checked against chains made the way the journal makes them.
#include "history/history_chain.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "history/history_journal.h"
#include "history_tool/history_verify.h"

namespace corvel {
namespace {

const QByteArray KEY(32, '\x5a');

// The name must be one of HistoryRecordKeys: an unknown one gives -1, which the cast turns into a
// huge index into cells.
std::size_t CellOf(const char* key) {
  return static_cast<std::size_t>(HistoryRecordKeys().indexOf(QLatin1String(key)));
}

// Fields follow from n alone, so a record can be made again exactly: Session(3) has id r3, port
// /dev/ttyUSB3, 43 ms and a start one second after Session(2). The imei's last digit repeats after
// ten records.
SessionRecord Session(int n, const char* station = "bench-1") {
  TrackerReport report;
  report.port = "/dev/ttyUSB" + std::to_string(n);
  report.imei = "49015420323751" + std::to_string(n % 10);
  report.ok = true;
  report.steps = {{"read_info", true, 1, std::chrono::milliseconds(12)}};
  report.ms = std::chrono::milliseconds(40 + n);
  report.started = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'000'000 + n));
  SessionRecord record = MakeSessionRecord(report, RecordStamp{station, "p.ini", "Jane Doe"},
                                           std::string(64, 'f'), "80571924603");
  // The id is set by hand so that the expected faults can be written out as text.
  record.id = "r" + std::to_string(n);
  return record;
}

// `count` records linked one after the other, as rows read back from the database.
std::vector<HistoryRow> Chain(int count, std::optional<ChainLink>* head = nullptr) {
  ChainLinker linker(ChainKey(KEY));
  std::optional<ChainLink> last;
  std::vector<HistoryRow> rows;
  for (int n = 1; n <= count; ++n) {
    HistoryRecord record = RecordObject(Session(n));
    // Link gets the previous link and returns the new one, and an empty `last` starts the chain at
    // seq 1. It writes seq and chain into the record itself, so it has to run before the record is
    // turned into a row.
    last = linker.Link(record, last);
    rows.push_back(HistoryRowOf(record));
  }
  if (head) *head = last;
  return rows;
}

// Each fault as "what seq id", in the order named.
std::vector<std::string> Verify(std::vector<HistoryRow> rows, std::vector<JournalHead> heads = {},
                                const QByteArray& key = KEY, bool sorted = true) {
  // By chain, then seq, then id, unless the order is the case's own.
  if (sorted)
    std::stable_sort(rows.begin(), rows.end(), [](const HistoryRow& a, const HistoryRow& b) {
      const auto seq = [](const HistoryRow& row) {
        // A record without a seq counts as 0 and so comes before seq 1 of its chain.
        return row.IsNull(CellOf("seq")) ? 0 : row.cells[CellOf("seq")].toLongLong();
      };
      // The id settles equal seqs: "r3" sorts before "r3-copy", so the original is taken first and
      // the copy is the one named.
      return std::make_tuple(a.cells[CellOf("chain_id")], seq(a), a.cells[CellOf("id")]) <
             std::make_tuple(b.cells[CellOf("chain_id")], seq(b), b.cells[CellOf("id")]);
    });
  ChainVerifier verifier(ChainKey(key), std::move(heads));
  std::vector<std::string> faults;
  verifier.onFault = [&faults](const ChainFault& fault) {
    for (const QByteArray& line : FaultLines(fault)) {
      // "FAULT station=S chain=C seq=N id=I: what" -> "what N I"
      const QList<QByteArray> words = line.split(' ');
      // The text after the first ": " is the fault. The words are counted by spaces, so station
      // and chain names in these cases must not contain one.
      const QByteArray what = line.mid(line.indexOf(": ") + 2);
      faults.push_back(what.toStdString() + " " + words[3].mid(4).toStdString() + " " +
                       words[4].mid(3).chopped(1).toStdString());
    }
  };
  for (const HistoryRow& row : rows) verifier.Take(row);
  // Records missing after the last row can be named only here, once no more rows can come.
  verifier.Finish();
  // One fault may print several lines, so the verifier's count is held against the lines and not
  // against the calls of onFault.
  EXPECT_EQ(verifier.Faults(), static_cast<std::int64_t>(faults.size()));
  return faults;
}

// Clears the null bit along with setting the text, since a cell whose bit is still set would go on
// reading as null.
void Set(HistoryRow& row, const char* key, const QByteArray& value) {
  row.cells[CellOf(key)] = value;
  row.nulls &= ~(1u << CellOf(key));
}

TEST(HistoryChain, AnUntouchedChainHoldsAndItsLinksFollowTheDefinition) {
  std::optional<ChainLink> head;
  const std::vector<HistoryRow> rows = Chain(3, &head);
  EXPECT_TRUE(Verify(rows).empty());
  // chain(2) = HMAC(HMAC(history key, "corvel-chain"), line without chain + chain(1)).
  const QByteArray text = ChainedText(rows[1]);
  // Pins the signed text itself: id comes first, seq last, and the chain field is left out.
  EXPECT_TRUE(text.startsWith("{\"id\":\"r2\",") && text.endsWith(",\"seq\":2}")) << text.data();
  // hash takes the message first and the key second, so the label is the message here and the
  // history key signs it.
  const QByteArray chainKey =
      QMessageAuthenticationCode::hash("corvel-chain", KEY, QCryptographicHash::Sha256);
  // The previous link goes into the message as its hex text, as stored in the cell, not as raw
  // bytes.
  EXPECT_EQ(rows[1].cells[CellOf("chain")],
            QMessageAuthenticationCode::hash(text + rows[0].cells[CellOf("chain")], chainKey,
                                             QCryptographicHash::Sha256)
                .toHex());
  EXPECT_EQ(head->seq, 3);
  EXPECT_EQ(head->chain, rows[2].cells[CellOf("chain")].toStdString());
}

struct Tampering {
  const char* name;
  // Gets the five rows r1 to r5 and changes them in place.
  std::function<void(std::vector<HistoryRow>&)> change;
  std::vector<std::string> faults;
  bool withHead = false;  // this machine's journal still knows the chain's last link
};

TEST(HistoryChain, EachTamperingIsNamed) {
  // A record is checked against the link stored before it. Editing r2's value leaves r2's stored
  // link alone, so r3 still holds and r2 is the single fault.
  const Tampering cases[] = {
      {"a value edited",
       [](auto& rows) { Set(rows[1], "device_id", "11111111111"); },
       {"changed 2 r2"}},
      {"the operator edited",
       [](auto& rows) { Set(rows[3], "operator", "Someone Else"); },
       {"changed 4 r4"}},
      {"a record removed from the middle",
       [](auto& rows) { rows.erase(rows.begin() + 2); },
       {"missing 3 -"}},
      {"the first record removed", [](auto& rows) { rows.erase(rows.begin()); }, {"missing 1 -"}},
      {"the last two cut, seen against the journal's head",
       [](auto& rows) { rows.resize(3); },
       {"missing 4 -", "missing 5 -"},
       true},
      {"the last cut without a head: nothing to see", [](auto& rows) { rows.resize(4); }, {}},
      {"a copy under a new id",
       [](auto& rows) {
         HistoryRow copy = rows[2];
         Set(copy, "id", "r3-copy");
         rows.push_back(copy);
       },
       {"added 3 r3-copy"}},
      {"a record forged at the end",
       [](auto& rows) {
         // The forged row still carries r5's link, which cannot fit its new id, seq and imei; a
         // fitting one needs the key.
         HistoryRow forged = rows[4];
         Set(forged, "id", "r6");
         Set(forged, "seq", "6");
         Set(forged, "imei", "356938035643809");
         rows.push_back(forged);
       },
       {"added 6 r6"}},
      {"a record without a link in a chain",
       [](auto& rows) {
         HistoryRow forged = rows[0];
         Set(forged, "id", "loose");
         // Sets the null bit and leaves the cell's text, so the row reads as having no seq and the
         // fault shows "-" in its place.
         forged.nulls |= 1u << CellOf("seq");
         rows.push_back(forged);
       },
       {"added - loose"}},
      {"two records' places swapped",
       [](auto& rows) {
         // After sorting the order is r1, r3, r2, r4, r5. r3 and r2 fail because seq is part of
         // the signed text. r4 is untouched but was linked to r3 and now follows r2, so it is out
         // of order; r5 still follows r4 and holds.
         const QByteArray seq = rows[1].cells[CellOf("seq")];
         Set(rows[1], "seq", rows[2].cells[CellOf("seq")]);
         Set(rows[2], "seq", seq);
       },
       {"changed 2 r3", "changed 3 r2", "out of order 4 r4"}},
      {"a record's link edited: it and the next fail",
       [](auto& rows) { Set(rows[1], "chain", QByteArray(64, '0')); },
       {"changed 2 r2", "changed 3 r3"}},
  };
  for (const Tampering& tampering : cases) {
    std::optional<ChainLink> head;
    std::vector<HistoryRow> rows = Chain(5, &head);
    // The head was taken before this change and stays at seq 5, so rows cut back to three leave 4
    // and 5 missing.
    tampering.change(rows);
    std::vector<JournalHead> heads;
    if (tampering.withHead) heads.push_back({QStringLiteral("bench-1"), *head});
    EXPECT_EQ(Verify(rows, heads), tampering.faults) << tampering.name;
  }
}

TEST(HistoryChain, RecordsInAnyOrderAreWalkedInTheirChainsOrder) {
  std::optional<ChainLink> head;
  std::vector<HistoryRow> rows = Chain(6, &head);
  // As a database may hand them over: a record that waited in a journal comes after later ones.
  std::rotate(rows.begin() + 1, rows.begin() + 2, rows.end());
  // The rows now stand as r2, r6, r5, r4, r3, r1.
  std::reverse(rows.begin(), rows.end());
  EXPECT_TRUE(Verify(rows, {{QStringLiteral("bench-1"), *head}}, KEY, false).empty());
  // Index 2 is r5. r6 is still there, so the gap shows without a head.
  rows.erase(rows.begin() + 2);
  EXPECT_EQ(Verify(rows, {}, KEY, false).size(), 1u) << "the gap, once, whatever the order";
  // More records after a gap than are ever held back: the gap is said once, the rest checked.
  std::vector<HistoryRow> many = Chain(static_cast<int>(ChainVerifier::REORDER_LIMIT) + 20);
  // Removes r4, so from here on index i holds record i + 2.
  many.erase(many.begin() + 3);
  // With a REORDER_LIMIT of 4096 this is index 4106, which holds r4108. The expected text below
  // has that number written out and must follow if the limit changes.
  Set(many[ChainVerifier::REORDER_LIMIT + 10], "device_id", "11111111111");
  EXPECT_EQ(Verify(many, {}, KEY, false),
            (std::vector<std::string>{"missing 4 -", "changed 4108 r4108"}));
}

TEST(HistoryChain, AnotherKeyBreaksEveryLink) {
  // The seqs still run 1, 2, so nothing is missing; under a wrong key both records look the same
  // as edited ones.
  const std::vector<std::string> faults = Verify(Chain(2), {}, QByteArray(32, '\x01'));
  EXPECT_EQ(faults, (std::vector<std::string>{"changed 1 r1", "changed 2 r2"}));
}

TEST(HistoryChain, AWholeChainGoneIsSeenOnlyFromItsOwnMachine) {
  std::optional<ChainLink> head;
  // The rows are thrown away and the head at seq 2 is kept, the one trace that two records
  // existed.
  Chain(2, &head);
  EXPECT_EQ(Verify({}, {{QStringLiteral("bench-1"), *head}}),
            (std::vector<std::string>{"missing 1 -", "missing 2 -"}));
}

TEST(HistoryChain, ALongRunOfMissingRecordsIsSaidInBoundedLines) {
  // A run of 2000 missing records from seq 5 on, with no id to name.
  ChainFault fault{ChainFault::Kind::Missing, "bench-1", "c", 5, {}, 2000};
  const std::vector<QByteArray> lines = FaultLines(fault, 3);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "FAULT station=bench-1 chain=c seq=5 id=-: missing");
  // Three lines name seq 5, 6 and 7, and the closing line names 8 and counts the rest: 3 + 1 +
  // 1996 = 2000.
  EXPECT_EQ(lines[3], "FAULT station=bench-1 chain=c seq=8 id=-: missing, and 1996 more after it");
}

TEST(HistoryChain, TheJournalExtendsOneChainPerStationAndKeepsItsHeadWhenEmptied) {
  QTemporaryDir dir;
  HistoryJournal journal(dir.filePath(QStringLiteral("history.journal")));
  ChainLinker linker(ChainKey(KEY));
  const QString place = QStringLiteral("/h.sqlite");
  std::vector<HistoryRecord> written;
  std::string error;
  for (int n = 1; n <= 4; ++n) {
    // Odd numbers go to bench-1 and even ones to bench-2, so r3 is the second of its chain.
    HistoryRecord record = RecordObject(Session(n, n % 2 ? "bench-1" : "bench-2"));
    ASSERT_TRUE(journal.Append(place, record, &linker, error)) << error;
    // Copied after Append, which has put seq and chain_id into the record by then.
    written.push_back(record);
  }
  // Another database's records start chains of their own.
  HistoryRecord elsewhere = RecordObject(Session(9));
  ASSERT_TRUE(journal.Append(QStringLiteral("/other.sqlite"), elsewhere, &linker, error));
  // This record is from bench-1 too, yet it starts at 1 because the place differs.
  EXPECT_EQ(elsewhere.value(QStringLiteral("seq")).toInteger(), 1);
  EXPECT_EQ(written[2].value(QStringLiteral("seq")).toInteger(), 2) << "bench-1's second";
  EXPECT_EQ(written[3].value(QStringLiteral("chain_id")),
            written[1].value(QStringLiteral("chain_id")));
  EXPECT_NE(written[0].value(QStringLiteral("chain_id")),
            written[1].value(QStringLiteral("chain_id")));

  QStringList ids;
  for (const HistoryRecord& record : journal.Unwritten(place)) {
    ids << record.value(QStringLiteral("id")).toString();
  }
  // Unwritten was asked for one place, so the other database's record must be added by hand for
  // the journal to count as all written.
  ids << elsewhere.value(QStringLiteral("id")).toString();
  journal.MarkWritten(ids);
  journal.DropWhenAllWritten();
  EXPECT_TRUE(journal.Unwritten(place).empty());
  ASSERT_EQ(journal.Heads(place).size(), 2u) << "emptied down to its heads";

  HistoryRecord next = RecordObject(Session(5, "bench-1"));
  ASSERT_TRUE(journal.Append(place, next, &linker, error));
  // Follows r1 and r3, although the journal no longer holds either record: the kept head alone
  // carries the chain on.
  EXPECT_EQ(next.value(QStringLiteral("seq")).toInteger(), 3);
  EXPECT_EQ(next.value(QStringLiteral("chain_id")), written[0].value(QStringLiteral("chain_id")));
  std::vector<HistoryRow> rows;
  for (const HistoryRecord& record : written) rows.push_back(HistoryRowOf(record));
  rows.push_back(HistoryRowOf(next));
  // Two chains are mixed in these rows, and Verify sorts them apart. The heads stand at seq 3 and
  // 2, so a record lost at either end would show.
  EXPECT_TRUE(Verify(rows, journal.Heads(place)).empty());
}

}  // namespace
}  // namespace corvel
