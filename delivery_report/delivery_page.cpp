/*
 * Builds the delivery report as one HTML page with its style inside. Add does two jobs for a
 * record: it feeds the summary and appends a finished table row. Head writes everything above
 * those rows, from the period and totals to the chart, the failures and the opening of the records
 * table, and Tail closes what Head left open. Both read the summary as it stands when they are
 * called, so the records have to be added first. RecordsAsDeliveryPage runs this path for a list
 * of records, sorting them beforehand because Add keeps the order it is given.
 */
#include "delivery_report/delivery_page.h"

#include <algorithm>
#include <vector>

#include "delivery_report/delivery_chart.h"
#include "delivery_report/html_text.h"

namespace corvel {
namespace {

// A light page for the screen and for A4: the records' header on every printed page, no row
// split across two, colours kept when printed.
constexpr char PAGE_STYLE[] = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 24px auto; max-width: 1180px; padding: 0 24px; background: #fff; color: #1d232b;
  font: 14px/1.4 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; }
h1 { font-size: 22px; margin: 0 0 10px; }
h2 { font-size: 16px; margin: 26px 0 8px; break-after: avoid; page-break-after: avoid; }
.facts { display: grid; grid-template-columns: max-content 1fr; gap: 3px 16px; margin: 0; }
.facts dt { color: #5b6572; }
.facts dd { margin: 0; overflow-wrap: anywhere; }
.aside, .none { color: #7a838f; }
.totals { display: flex; flex-wrap: wrap; gap: 10px; margin: 18px 0 6px; }
.total { flex: 1 1 140px; border: 1px solid #d5dae0; border-top-width: 4px; border-radius: 4px;
  padding: 8px 12px; break-inside: avoid; }
.total .figure { display: block; font-size: 26px; font-weight: bold; }
.total .label { display: block; color: #3c4550; }
.total .detail { display: block; color: #7a838f; font-size: 12px; }
.total.ok { border-top-color: #2e8540; }
.total.skipped { border-top-color: #7a838f; }
.total.failed { border-top-color: #c0392b; }
.total.yield { border-top-color: #1f6fb2; }
.note { font-size: 12px; color: #3c4550; margin: 6px 0 0; }
svg.chart { display: block; width: 100%; height: auto; }
svg.chart .bar { fill: #1f6fb2; }
svg.chart .grid { stroke: #e3e7eb; stroke-width: 1; }
svg.chart .axis { stroke: #5b6572; stroke-width: 1; }
svg.chart text { font: 12px "DejaVu Sans", "Liberation Sans", Arial, sans-serif; fill: #3c4550; }
svg.chart .count { font-size: 11px; fill: #1d232b; }
svg.chart .context, svg.chart .unit { fill: #7a838f; }
figure { margin: 0; break-inside: avoid; page-break-inside: avoid; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 3px 8px; border-bottom: 1px solid #e3e7eb;
  overflow-wrap: anywhere; }
th { background: #f1f3f5; border-bottom: 1px solid #b9c0c8; font-weight: bold; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.failures { width: auto; min-width: 60%; }
table.failures td.count, table.failures th.count { text-align: right; }
table.records { table-layout: fixed; font-size: 13px; }
col.imei { width: 15%; } col.device { width: 12%; } col.started { width: 16%; }
col.at { width: 18%; } col.who { width: 15%; } col.result { width: 9%; }
col.fingerprint { width: 15%; }
table.records tbody tr:nth-child(even) { background: #f8f9fa; }
.mono { font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace; font-size: 12px; }
td.result { font-weight: bold; }
td.result.ok { color: #2e8540; }
td.result.skipped { color: #5b6572; }
td.result.failed { color: #c0392b; }
.slot { color: #5b6572; }
footer { margin-top: 18px; font-size: 12px; color: #7a838f; }
@page { size: A4; margin: 14mm 12mm 16mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  h1 { font-size: 16pt; }
  h2 { font-size: 12pt; margin-top: 14pt; }
  .totals { flex-wrap: nowrap; gap: 6pt; }
  .total { flex-basis: 0; padding: 4pt 8pt; }
  .total .figure { font-size: 16pt; }
  th, td { padding: 2pt 3pt; }
  table.records { font-size: 8pt; }
  .mono { font-size: 7.5pt; }
  /* Room on A4 for an IMEI, an ID and a time on one line each. */
  col.imei { width: 15%; } col.device { width: 11.5%; } col.started { width: 17.5%; }
  col.at { width: 21%; } col.who { width: 15.5%; } col.result { width: 8%; }
  col.fingerprint { width: 11.5%; }
  table.records tbody tr:nth-child(even) { background: #f4f5f7; }
}
)css";

// The records' columns, each with its class (its width on screen and on paper: PAGE_STYLE).
constexpr const char* RECORD_COLUMNS[][2] = {
    {"IMEI", "imei"},
    {"Device ID", "device"},
    {"Started (UTC)", "started"},
    {"Station / slot", "at"},
    {"Operator", "who"},
    {"Result", "result"},
    {"Fingerprint", "fingerprint"},
};

// The cells a record's row shows, by their place among the record's keys.
struct PageCells {
  std::size_t imei, deviceId, started, station, slot, operatorName, result, failedStep, reason,
      fingerprint;
};

// The places are looked up by key on the first call and kept for later rows. The initialisers must
// follow the order of PageCells' members: they are matched by position and share one type, so a
// swap would compile and show the wrong value in a column. Each key must also be among
// HistoryRecordKeys(), because indexOf gives -1 for an unknown one and the cast turns that into a
// huge index.
const PageCells& PageCellsOfRow() {
  static const PageCells CELLS = [] {
    const auto at = [](const char16_t* key) {
      return static_cast<std::size_t>(HistoryRecordKeys().indexOf(QStringView(key)));
    };
    return PageCells{at(u"imei"),   at(u"device_id"),  at(u"started"), at(u"station"),
                     at(u"slot"),   at(u"operator"),   at(u"result"),  at(u"failed_step"),
                     at(u"reason"), at(u"fingerprint")};
  }();
  return CELLS;
}

// The fingerprint's first characters tell records apart at a glance; csv and jsonl have it whole.
constexpr qsizetype FINGERPRINT_SHOWN = 12;

// "2026-12-15T09:12:44.031Z" -> "2026-12-15 09:12:44"; other text as it is.
QByteArray Readable(const QByteArray& utc) {
  // The length is tested first so that reading position 10 stays in bounds. A bare date such as
  // 2026-12-15 has 10 characters and comes back unchanged; a full stamp loses its fraction and the
  // Z.
  if (utc.size() < 19 || utc[10] != 'T') return utc;
  QByteArray text = utc.left(19);
  text[10] = ' ';
  return text;
}

QByteArray Escaped(const QByteArray& text) {
  return HtmlEscaped(text);
}

QByteArray Count(std::int64_t value) {
  return QByteArray::number(value);
}

QByteArray Plural(std::int64_t count, const char* one, const char* many) {
  return Count(count) + ' ' + (count == 1 ? one : many);
}

// An empty name in the list is shown as (none), while nobodyNamed adds a separate, emphasised
// entry after the names. The dash appears when there is neither. The flag `first` serves both the
// commas and the test for whether a name was written at all.
void AppendNames(QByteArray& out, const std::vector<QByteArray>& names, bool nobodyNamed) {
  bool first = true;
  for (const QByteArray& name : names) {
    if (!first) out += ", ";
    first = false;
    AppendHtmlEscaped(out, name.isEmpty() ? QByteArray("(none)") : name);
  }
  if (nobodyNamed) out += first ? "<em>(nobody named)</em>" : ", <em>(nobody named)</em>";
  if (first && !nobodyNamed) out += "<span class=\"none\">—</span>";
}

// The period's words: where each bound came from, for whoever reads it later.
QByteArray PeriodSource(bool since, bool until) {
  if (since && until) return "as asked (--since, --until)";
  if (since) return "from --since to the last session";
  if (until) return "from the first session to --until";
  return "the first and last session";
}

// The figure, label and detail go in as HTML without escaping, which is what lets a label carry
// its superscript asterisk. Pass text built by this code, not text taken from a record.
void AppendTotal(QByteArray& out, const char* kind, const char* id, const QByteArray& figure,
                 const char* label, const QByteArray& detail = {}) {
  out += "<div class=\"total " + QByteArray(kind) + "\"><span class=\"figure\" id=\"" + id + "\">" +
         figure + "</span> <span class=\"label\">" + label + "</span>";
  if (!detail.isEmpty()) out += " <span class=\"detail\">" + detail + "</span>";
  out += "</div>\n";
}

// The yield comes in thousandths, so integer arithmetic gives its one decimal: 987 splits into 98
// and 7 and reads 98.7%, and 1000 reads 100.0%. Without a value the figure is a dash, which keeps
// "nothing to measure" apart from 0.0%.
QByteArray YieldText(const DeliverySummary& summary) {
  const auto permille = summary.YieldPermille();
  if (!permille) return "—";
  return Count(*permille / 10) + '.' + Count(*permille % 10) + '%';
}

void AppendTotals(QByteArray& out, const DeliverySummary& summary) {
  out += "<section class=\"totals\" aria-label=\"Totals\">\n";
  AppendTotal(out, "ok", "configured", Count(summary.Configured()), "configured");
  AppendTotal(out, "skipped", "skipped", Count(summary.Skipped()), "skipped");
  AppendTotal(out, "failed", "failed", Count(summary.Failed()), "failed<sup>*</sup>");
  AppendTotal(
      out, "yield", "first-pass-yield", YieldText(summary), "first-pass yield<sup>*</sup>",
      Count(summary.FirstPass()) + " of " + Plural(summary.Trackers(), "tracker", "trackers"));
  AppendTotal(out, "all", "sessions", Count(summary.Records()), "sessions");
  out +=
      "</section>\n<p class=\"note\"><sup>*</sup> First-pass yield: of the trackers (IMEIs) in "
      "this period, the share whose first session here was ok; a tracker that failed and "
      "passed later is not first-pass, nor is one whose first session was skipped. A session "
      "without an IMEI (a tracker that never "
      "answered Read Info) counts as failed and is left out of the yield";
  // Ends the sentence the note above leaves open: 0 gives ": there was none.", 1 gives ": 1
  // session here." and 3 gives ": 3 sessions here."
  out += summary.WithoutImei() == 0
             ? QByteArray(": there was none.")
             : ": " + Plural(summary.WithoutImei(), "session", "sessions") + " here.";
  out += "</p>\n";
}

void AppendFailures(QByteArray& out, const DeliverySummary& summary) {
  out += "<h2>Failures by step and reason</h2>\n";
  const std::vector<FailureCount> failures = summary.Failures();
  if (failures.empty()) {
    out += "<p class=\"empty\">No failures.</p>\n";
    return;
  }
  out +=
      "<table class=\"failures\" id=\"failures\">\n<thead><tr><th>Step</th><th>Reason</th>"
      "<th class=\"count\">Count</th></tr></thead>\n<tbody>\n";
  for (const FailureCount& failure : failures) {
    out += "<tr><td>";
    AppendHtmlEscaped(out, failure.step);
    out += "</td><td>";
    AppendHtmlEscaped(out, failure.reason);
    out += "</td><td class=\"count\">" + Count(failure.count) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// A cell's escaped text, or a dash for a value the record does not have.
void AppendCell(QByteArray& out, const HistoryRow& row, std::size_t cell, const char* kind = "") {
  // Null and empty values are both tested, so either ends as a dash. An empty kind, the default,
  // writes a plain cell without a class attribute.
  const bool none = row.IsNull(cell) || row.cells[cell].isEmpty();
  out += kind[0] == '\0' ? QByteArray("<td>") : "<td class=\"" + QByteArray(kind) + "\">";
  if (none) {
    out += "<span class=\"none\">—</span>";
  } else {
    AppendHtmlEscaped(out, row.cells[cell]);
  }
  out += "</td>";
}

}  // namespace

// The seven cells written here must keep the order of RECORD_COLUMNS, since Head builds the
// headings and column widths from that table. Rows are appended as they come, so the caller
// decides the order in which the page lists them.
void DeliveryPage::Add(const HistoryRow& row) {
  summary.Add(row);
  const PageCells& cell = PageCellsOfRow();
  // Turns a null cell into an empty view, so the code below has one case to handle instead of two.
  // The views point into the row's own cells and must not outlive it.
  const auto text = [&row](std::size_t i) {
    return row.IsNull(i) ? QByteArrayView() : QByteArrayView(row.cells[i]);
  };
  rows += "<tr>";
  AppendCell(rows, row, cell.imei, "mono");
  AppendCell(rows, row, cell.deviceId, "mono");
  rows += "<td>";
  AppendHtmlEscaped(rows, Readable(text(cell.started).toByteArray()));
  rows += "</td><td>";
  AppendHtmlEscaped(rows, text(cell.station));
  // The slash belongs to the slot, so a record without one shows its station alone.
  if (!text(cell.slot).isEmpty()) {
    rows += "<span class=\"slot\"> / ";
    AppendHtmlEscaped(rows, text(cell.slot));
    rows += "</span>";
  }
  rows += "</td>";
  AppendCell(rows, row, cell.operatorName);
  // The class is one of three fixed words, never the record's own text.
  const QByteArrayView result = text(cell.result);
  // Any result other than ok and skipped, an empty one included, takes the failed style and a
  // title made of its step and reason. The cell's text stays the record's own word.
  const char* kind = result == "ok" ? "ok" : result == "skipped" ? "skipped" : "failed";
  rows += "<td class=\"result " + QByteArray(kind) + "\"";
  if (result != "ok" && result != "skipped") {
    rows += " title=\"";
    AppendHtmlEscaped(rows, text(cell.failedStep));
    rows += ": ";
    AppendHtmlEscaped(rows, text(cell.reason));
    rows += '"';
  }
  rows += '>';
  AppendHtmlEscaped(rows, result);
  rows += "</td><td class=\"mono\">";
  // Cut first and escaped afterwards, because cutting escaped text could split a character entity
  // in the middle.
  AppendHtmlEscaped(rows, LeadingCharacters(text(cell.fingerprint), FINGERPRINT_SHOWN));
  rows += "</td></tr>\n";
}

QByteArray DeliveryPage::Head() const {
  // A bound that was asked for wins over the one found in the records, and each end is chosen on
  // its own: with just since given, the period runs from there to the summary's latest. When both
  // texts come out empty, the title carries no period and the facts say "no sessions".
  const QByteArray from = Readable(period.since.isEmpty() ? summary.Earliest() : period.since);
  const QByteArray to = Readable(period.until.isEmpty() ? summary.Latest() : period.until);
  const bool anyPeriod = !from.isEmpty() || !to.isEmpty();
  // Escaped once here, because the same text goes into both the title and the facts.
  const QByteArray periodText = Escaped(from) + " to " + Escaped(to);

  QByteArray out;
  out.reserve(16 * 1024);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing but the page's own style may load or run, whatever a record holds.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light\">\n<title>Delivery report";
  if (anyPeriod) out += ": " + periodText + " UTC";
  out += "</title>\n<style>";
  out += PAGE_STYLE;
  out +=
      "</style>\n</head>\n<body>\n<header>\n<h1>Delivery report</h1>\n<dl class=\"facts\">\n"
      "<dt>Period (UTC)</dt><dd>";
  if (anyPeriod) {
    out += periodText + " <span class=\"aside\">(" +
           PeriodSource(!period.since.isEmpty(), !period.until.isEmpty()) + ")</span>";
  } else {
    out += "<span class=\"none\">no sessions</span>";
  }
  out += "</dd>\n<dt>Stations</dt><dd id=\"stations\">";
  AppendNames(out, summary.Stations(), false);
  out += "</dd>\n<dt>Operators</dt><dd id=\"operators\">";
  AppendNames(out, summary.Operators(), summary.NobodyNamed());
  out += "</dd>\n<dt>Profiles</dt><dd id=\"profiles\">";
  AppendNames(out, summary.Profiles(), false);
  out += "</dd>\n</dl>\n</header>\n";

  AppendTotals(out, summary);

  const TrackerBars bars = summary.Bars();
  out += "<figure>\n<h2>";
  // The title is plain text and needs escaping; the chart is finished markup and is appended as it
  // is.
  AppendHtmlEscaped(out, TrackersChartTitle(bars));
  out += "</h2>\n" + TrackersChartSvg(bars) + "</figure>\n";

  AppendFailures(out, summary);

  out += "<h2>Sessions, newest first (" + Count(summary.Records()) + ")</h2>\n";
  // Without records no table is opened. Tail tests the same count before closing one, so the two
  // conditions must change together, and no record may be added between the calls to Head and
  // Tail.
  if (summary.Records() == 0) return out + "<p class=\"empty\">No sessions.</p>\n";
  out += "<table class=\"records\" id=\"records\">\n<colgroup>";
  // These classes carry the widths, as PAGE_STYLE gives the records table a fixed layout. A column
  // added to RECORD_COLUMNS therefore also needs a width there, for screen and for print, and a
  // cell in Add.
  for (const auto& column : RECORD_COLUMNS) {
    out += "<col class=\"" + QByteArray(column[1]) + "\">";
  }
  out += "</colgroup>\n<thead><tr>";
  for (const auto& column : RECORD_COLUMNS) out += "<th>" + QByteArray(column[0]) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  return out;
}

QByteArray DeliveryPage::Tail() const {
  QByteArray out = summary.Records() == 0 ? QByteArray() : QByteArray("</tbody>\n</table>\n");
  out +=
      "<footer>Corvel Config delivery report: " + Plural(summary.Records(), "session", "sessions") +
      ", " + Plural(summary.Trackers(), "tracker", "trackers") + ".</footer>\n</body>\n</html>\n";
  return out;
}

QByteArray RecordsAsDeliveryPage(std::span<const SessionRecord> records) {
  std::vector<HistoryRow> rows;
  rows.reserve(records.size());
  for (const SessionRecord& record : records) rows.push_back(HistoryRowOf(RecordObject(record)));
  // The listing's order: newest first, the later of two at the same moment first.
  std::reverse(rows.begin(), rows.end());
  // Static, so the sort's lambda can use it without a capture and the key is looked up on the
  // first call alone.
  static const std::size_t STARTED =
      static_cast<std::size_t>(HistoryRecordKeys().indexOf(u"started"));
  // The sort must be stable and must follow the reversal. With A at 09:00, B at 09:00 and C at
  // 08:00, the reversal gives C, B, A and the sort then B, A, C, so the later of two equal starts
  // leads. Stamps are compared as text, which matches time order as long as they share one
  // fixed-width UTC form.
  std::stable_sort(rows.begin(), rows.end(), [](const HistoryRow& a, const HistoryRow& b) {
    return a.cells[STARTED] > b.cells[STARTED];
  });
  DeliveryPage page;
  for (const HistoryRow& row : rows) page.Add(row);
  return page.Whole();
}

}  // namespace corvel
