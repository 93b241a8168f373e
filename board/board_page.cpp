/*
 * Builds the board's HTML as text from one BoardState. LineHtml draws the line, going down from
 * the shift to its stations and their slots, with helpers that append to one growing QByteArray.
 * BoardPageHtml wraps that result in a head, a heading and, outside kiosk mode, the links; the
 * script later swaps in a new line without reloading the page. The class names, the id and the
 * data attributes written here are what BoardStyle and BoardScript select on, so markup, style and
 * script have to change together.
 */
#include "board/board_page.h"

#include <cmath>
#include <cstdio>

#include "delivery_report/html_text.h"

namespace corvel {
namespace {

// Passes the length along with the pointer, so a zero byte inside the text does not end it early
// here.
QByteArray Escaped(const std::string& text) {
  return HtmlEscaped(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

QByteArray Number(std::int64_t value) {
  return QByteArray::number(static_cast<qlonglong>(value));
}

// Stays in whole thousandths, so no floating-point rounding comes in: 987 gives 987 / 10 = 98 and
// 987 % 10 = 7, shown as "98.7 %". With no yield to show, the dash keeps that case apart from a
// real "0.0 %".
QByteArray YieldText(const DeliverySummary& summary) {
  const std::optional<std::int64_t> permille = summary.YieldPermille();
  if (!permille) return "–";
  return Number(*permille / 10) + "." + Number(*permille % 10) + " %";
}

// A missing rate, as when the shift has no hours yet, is a dash; 12 configured in 8 hours reads
// "1.5".
QByteArray PerHourText(const DeliverySummary& summary, double hours) {
  const std::optional<double> perHour = TrackersPerHour(summary, hours);
  if (!perHour) return "–";
  return QByteArray::number(*perHour, 'f', 1);
}

// "4:05" for minutes and seconds, "1:02:05" past an hour.
QByteArray DurationText(std::chrono::milliseconds ms) {
  // Part seconds are cut off, not rounded: 7 384 900 ms is 7384 s, and 7384 / 3600 = 2, 7384 / 60
  // % 60 = 3 and 7384 % 60 = 4 give "2:03:04". The script's tick splits the time the same way, so
  // the text keeps its form when the script takes over.
  const long long s = ms.count() / 1000;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    // Below 3600 s the minutes stay under 60, so they need no remainder.
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

// Nothing is escaped here: name and label are meant to be literals, and value must already be fit
// for HTML.
void AppendFigure(QByteArray& out, const char* name, const QByteArray& value, const char* label) {
  out += "<div class=\"figure " + QByteArray(name) + "\"><span class=\"value\">" + value +
         "</span><span class=\"label\">" + label + "</span></div>";
}

// The same hours are used for the line and for each station, so their rates can be compared.
void AppendTotals(QByteArray& out, const DeliverySummary& summary, double hours) {
  out += "<div class=\"totals\">";
  AppendFigure(out, "configured", Number(summary.Configured()), "configured");
  AppendFigure(out, "failed", Number(summary.Failed()), "failed");
  AppendFigure(out, "yield", YieldText(summary), "first-pass yield");
  AppendFigure(out, "per-hour", PerHourText(summary, hours), "trackers an hour");
  out += "</div>";
}

void AppendFailures(QByteArray& out, const DeliverySummary& summary) {
  const std::vector<FailureCount> failures = summary.Failures();
  // Without failures the table is left out whole, rather than shown as a caption over no rows.
  if (failures.empty()) return;
  out += "<table class=\"failures\"><caption>Failures by step</caption>"
         "<tr><th>step</th><th>reason</th><th>count</th></tr>";
  for (const FailureCount& failure : failures) {
    out += "<tr><td>" + HtmlEscaped(failure.step) + "</td><td>" + HtmlEscaped(failure.reason) +
           "</td><td class=\"count\">" + Number(failure.count) + "</td></tr>";
  }
  out += "</table>";
}

void AppendTile(QByteArray& out, const SlotView& slot) {
  const SlotLive& live = slot.live;
  // One word serves twice, as the tile's CSS class and as the text shown, so renaming a state also
  // changes which style rule applies.
  const QByteArray state = LivePhaseName(live.state);
  out += "<li class=\"tile " + state + (slot.stalled ? " stalled" : "") + "\">";
  out += "<span class=\"slot\">" + Escaped(live.slot) + "</span>";
  out += "<span class=\"state\">" + state + "</span>";
  if (live.imei) out += "<span class=\"imei\">" + Escaped(*live.imei) + "</span>";
  // A step is drawn only while the slot works; a step name still held in another state stays
  // hidden.
  if (live.state == SlotState::Working && !live.step.empty()) {
    out += "<span class=\"step\">" + Escaped(live.step);
    // The attribute keeps the milliseconds as they were at drawing time, and the script adds the
    // time passed since. The text is what shows until the first tick, or for good with JavaScript
    // off. A step that is not being timed shows its name alone.
    if (slot.inStep) {
      out += " <span class=\"in-step\" data-in-step-ms=\"" + Number(slot.inStep->count()) + "\">" +
             DurationText(*slot.inStep) + "</span>";
    }
    out += "</span>";
  }
  if (slot.stalled) out += "<span class=\"stall\">stalled</span>";
  // The reason is that of the last failure, so it is tied to the Failed state; otherwise an old
  // reason could stand on a slot that has moved on.
  if (live.state == SlotState::Failed && !live.reason.empty()) {
    out += "<span class=\"reason\">" + Escaped(live.reason) + "</span>";
  }
  out += "</li>";
}

void AppendStation(QByteArray& out, const StationView& view, const BoardState& state,
                   double hours) {
  // The status name is the CSS class, while the visible words come from statusText, which can also
  // carry a duration.
  const QByteArray status = StationStatusName(view.status);
  out += "<section class=\"station " + status + "\"><header><h2>" + Escaped(view.station) +
         "</h2><span class=\"status\">" + Escaped(view.statusText) + "</span>";
  // An expected station that was never seen has no live data: its name and status still appear,
  // without the facts.
  if (view.live) {
    const StationLive& live = *view.live;
    out += "<span class=\"facts\">";
    out += "<span class=\"host\">" + Escaped(live.host) + "</span>";
    out += "<span class=\"operator\">" +
           (live.operatorName ? Escaped(*live.operatorName) : QByteArray("nobody named")) +
           "</span>";
    out += "<span class=\"profile\">" + Escaped(live.profile) + "</span>";
    out += "</span>";
  }
  out += "</header>";
  // Totals are looked up by station name, apart from the live data, so a station that is not seen
  // can still show what it did this shift. One with no record gets no figures.
  if (const DeliverySummary* summary =
          state.totals.Station(QByteArray::fromStdString(view.station))) {
    AppendTotals(out, *summary, hours);
  }
  out += "<ul class=\"tiles\">";
  for (const SlotView& slot : view.tiles) AppendTile(out, slot);
  out += "</ul></section>";
}

}  // namespace

QByteArray BoardTitle(const BoardState& state) {
  const int stalls = state.line.stalls;
  if (stalls == 0) return "Line board";
  return "Line board (" + QByteArray::number(stalls) + (stalls == 1 ? " stall)" : " stalls)");
}

// The outer div must stay the single root: the script takes only the first element of the reply
// and puts it in place of the element with id "line". data-title carries the title along, so the
// browser's title can follow each redraw.
QByteArray LineHtml(const BoardState& state, bool kiosk) {
  const double hours = ShiftHours(state);
  QByteArray out = "<div id=\"line\" data-title=\"" + HtmlEscaped(BoardTitle(state)) + "\">";
  // The problem is a notice above the figures, not a replacement: whatever totals and stations the
  // state holds are still drawn.
  if (state.historyProblem) {
    out += "<p class=\"problem\" role=\"alert\">" + Escaped(*state.historyProblem) + "</p>";
  }
  out += "<section class=\"shift\"><h2>The shift since " +
         HtmlEscaped(UtcText(state.since).toUtf8()) + "</h2>";
  AppendTotals(out, state.totals.Line(), hours);
  if (!kiosk) AppendFailures(out, state.totals.Line());
  out += "</section>";
  if (state.line.stations.empty()) out += "<p class=\"empty\">No station has reported.</p>";
  for (const StationView& view : state.line.stations) AppendStation(out, view, state, hours);
  out += "</div>";
  return out;
}

// The deferred script runs once the document is parsed, so the line's element is there to be
// found. The refresh sits in noscript so that it does not also reload a page that the script keeps
// current.
QByteArray BoardPageHtml(const BoardState& state, bool kiosk) {
  QByteArray out =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" + HtmlEscaped(BoardTitle(state)) + "</title>"
      "<link rel=\"stylesheet\" href=\"/board.css\">"
      "<noscript><meta http-equiv=\"refresh\" content=\"5\"></noscript>"
      "<script src=\"/board.js\" defer></script></head>";
  out += kiosk ? "<body class=\"kiosk\">" : "<body>";
  out += "<h1>Line board</h1>";
  if (!kiosk) {
    // Hands the shift's start to the report, the same instant the heading shows.
    out += "<nav><a href=\"/report?since=" + HtmlEscaped(UtcText(state.since).toUtf8()) +
           "\">The shift's delivery report</a> <a href=\"/state.json\">state.json</a></nav>";
  }
  out += LineHtml(state, kiosk);
  out += "</body></html>\n";
  return out;
}

// A tile's state sets its background and a stall only its border colour, so a stalled tile still
// shows its state. The border is there from the start, transparent, so a tile does not change size
// when it stalls. Kiosk mode raises the base font size, and the lengths given in em grow with it.
QByteArray BoardStyle() {
  return R"css(body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 .5em; }
nav a { margin-right: 1em; }
.problem { background: #fde2e1; border-left: 6px solid #c0392b; padding: .5em 1em; }
.totals { display: flex; gap: 1.5em; margin: .5em 0; }
.figure { display: flex; flex-direction: column; }
.figure .value { font-size: 1.6em; font-weight: bold; }
.figure .label { font-size: .8em; color: #555; }
.failures { border-collapse: collapse; margin: .5em 0; }
.failures td, .failures th { border-bottom: 1px solid #ddd; padding: .2em .6em; text-align: left; }
.station { border-top: 2px solid #ccc; margin-top: 1em; padding-top: .5em; }
.station header { display: flex; align-items: baseline; gap: 1em; flex-wrap: wrap; }
.station h2 { margin: 0; font-size: 1.2em; }
.station .status { font-weight: bold; }
.station.online .status { color: #1e7b34; }
.station.offline .status, .station.not_seen .status { color: #c0392b; }
.station.stopped .status { color: #777; }
.facts span { margin-right: .8em; color: #555; }
.tiles { list-style: none; padding: 0; display: grid; gap: .5em;
         grid-template-columns: repeat(auto-fill, minmax(11em, 1fr)); }
.tile { border-radius: 6px; padding: .5em; display: flex; flex-direction: column; gap: .2em;
        background: #eee; border: 2px solid transparent; }
.tile .slot { font-weight: bold; }
.tile .imei { font-family: monospace; }
.tile.working { background: #fff4c2; }
.tile.configured { background: #d4f5dc; }
.tile.failed { background: #fde2e1; }
.tile.skipped { background: #e1ecfd; }
.tile.stalled { border-color: #c0392b; }
.tile .stall { color: #c0392b; font-weight: bold; }
.kiosk { font-size: 160%; }
)css";
}

// The page's own query string is passed on to /line, so a redraw asks with the same options as the
// page. drawnAt is reset at each redraw because the new in-step values count from then: 58 000 ms
// drawn 3 s ago makes 61 000 ms, shown as "1:01". A failed fetch leaves the old line standing,
// with its clocks still ticking, until a later event succeeds.
QByteArray BoardScript() {
  return R"js('use strict';
// Live: each event of /events says the line changed; the line is drawn again by the board
// (/line), so every value is escaped in one place. The time in a step ticks here between events.
(function () {
  var query = window.location.search;
  var drawnAt = Date.now();
  function tick() {
    var elapsed = Date.now() - drawnAt;
    document.querySelectorAll('.in-step').forEach(function (span) {
      var s = Math.floor((Number(span.dataset.inStepMs) + elapsed) / 1000);
      var text = Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
      if (s >= 3600) {
        text = Math.floor(s / 3600) + ':' + String(Math.floor(s / 60) % 60).padStart(2, '0') +
               ':' + String(s % 60).padStart(2, '0');
      }
      span.textContent = text;
    });
  }
  function redraw() {
    fetch('/line' + query, {cache: 'no-store'}).then(function (reply) {
      if (!reply.ok) throw new Error(reply.status);
      return reply.text();
    }).then(function (html) {
      var template = document.createElement('template');
      template.innerHTML = html;
      var fresh = template.content.firstElementChild;
      var line = document.getElementById('line');
      if (!fresh || !line) return;
      line.replaceWith(fresh);
      document.title = fresh.dataset.title;
      drawnAt = Date.now();
    }).catch(function () {});
  }
  var events = new EventSource('/events');
  events.addEventListener('state', redraw);
  setInterval(tick, 1000);
})();
)js";
}

}  // namespace corvel
