#include "delivery_report/delivery_chart.h"

#include <algorithm>
#include <cstdint>

#include "delivery_report/html_text.h"

namespace corvel {
namespace {

// The drawing's own units; the page scales it to its width.
constexpr double CHART_WIDTH = 960;
constexpr double CHART_HEIGHT = 260;
constexpr double PLOT_LEFT = 52;
constexpr double PLOT_RIGHT = CHART_WIDTH - 12;
constexpr double PLOT_TOP = 24;
constexpr double PLOT_BOTTOM = CHART_HEIGHT - 40;
constexpr double WIDEST_BAR = 48;
// Room an axis label needs; narrower bars label every second (third, ...) one.
constexpr double LABEL_ROOM = 40;
// A count above its bar needs this much of the bar's slot a digit, and a little more; narrower
// bars carry none (the bar's title still has it).
constexpr double COUNT_DIGIT_ROOM = 7;
constexpr double COUNT_MARGIN = 6;

QByteArray Number(double value) {
  return QByteArray::number(value, 'f', 1);
}

// A step for the value axis of 1, 2 or 5 times a power of ten, giving at most five lines.
std::int64_t AxisStep(std::int64_t most) {
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t step : {power, 2 * power, 5 * power}) {
      if (most <= step * 5) return step;
    }
  }
}

// "2026-12-15T09" -> "09:00"; "2026-12-15" -> "12-15"; other text as it is.
QByteArray AxisLabel(const QByteArray& when, bool byDay) {
  if (!byDay && when.size() == 13) return when.mid(11, 2) + ":00";
  if (byDay && when.size() == 10) return when.mid(5, 5);
  return when;
}

// The line under the labels: the date where the hours start a day, the year where days start one.
QByteArray AxisContext(const QByteArray& when, bool byDay) {
  return byDay ? when.left(4) : when.left(10);
}

QByteArray BarTitle(const TrackerBar& bar, bool byDay) {
  QByteArray title = bar.when;
  if (!byDay && bar.when.size() == 13) {
    title = bar.when.left(10) + ' ' + bar.when.mid(11, 2) + ":00";
  }
  return title + ": " + QByteArray::number(bar.count) + (bar.count == 1 ? " tracker" : " trackers");
}

void AppendText(QByteArray& svg, double x, double y, const char* anchor, const char* kind,
                const QByteArray& text) {
  svg += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor +
         "\" class=\"" + kind + "\">";
  AppendHtmlEscaped(svg, text);
  svg += "</text>\n";
}

}  // namespace

QByteArray TrackersChartTitle(const TrackerBars& chart) {
  if (chart.byDay) {
    return "Trackers per day (UTC): more than " + QByteArray::number(MOST_HOURLY_BARS) +
           " hours, counted by day";
  }
  return "Trackers per hour (UTC)";
}

QByteArray TrackersChartSvg(const TrackerBars& chart) {
  if (chart.bars.empty()) return "<p class=\"empty\">No sessions in this period.</p>\n";
  const std::int64_t most =
      std::max_element(chart.bars.begin(), chart.bars.end(),
                       [](const TrackerBar& a, const TrackerBar& b) { return a.count < b.count; })
          ->count;
  const std::int64_t step = AxisStep(std::max<std::int64_t>(most, 1));
  const std::int64_t top = (std::max<std::int64_t>(most, 1) + step - 1) / step * step;
  const auto yOf = [top](std::int64_t value) {
    return PLOT_BOTTOM -
           (PLOT_BOTTOM - PLOT_TOP) * static_cast<double>(value) / static_cast<double>(top);
  };

  QByteArray svg = "<svg class=\"chart\" viewBox=\"0 0 " + Number(CHART_WIDTH) + ' ' +
                   Number(CHART_HEIGHT) + "\" role=\"img\" aria-label=\"";
  AppendHtmlEscaped(svg, TrackersChartTitle(chart));
  svg += "\" xmlns=\"http://www.w3.org/2000/svg\">\n";

  for (std::int64_t value = 0; value <= top; value += step) {
    const double y = yOf(value);
    svg += "<line x1=\"" + Number(PLOT_LEFT) + "\" x2=\"" + Number(PLOT_RIGHT) + "\" y1=\"" +
           Number(y) + "\" y2=\"" + Number(y) + "\" class=\"" + (value == 0 ? "axis" : "grid") +
           "\"/>\n";
    AppendText(svg, PLOT_LEFT - 6, y + 4, "end", "tick", QByteArray::number(value));
  }
  AppendText(svg, 4, PLOT_TOP - 10, "start", "unit", "trackers");

  const double slot = (PLOT_RIGHT - PLOT_LEFT) / static_cast<double>(chart.bars.size());
  const double width = std::min(WIDEST_BAR, slot * 0.72);
  const auto every = static_cast<std::size_t>(std::max(1.0, LABEL_ROOM / slot + 0.999));
  const bool countsShown =
      slot >= COUNT_DIGIT_ROOM * QByteArray::number(most).size() + COUNT_MARGIN;
  QByteArray context;  // the date (year) the last labelled bar's line said
  for (std::size_t i = 0; i < chart.bars.size(); ++i) {
    const TrackerBar& bar = chart.bars[i];
    const double middle = PLOT_LEFT + slot * (static_cast<double>(i) + 0.5);
    const double y = yOf(bar.count);
    svg += "<rect class=\"bar\" x=\"" + Number(middle - width / 2) + "\" y=\"" + Number(y) +
           "\" width=\"" + Number(width) + "\" height=\"" + Number(PLOT_BOTTOM - y) + "\"><title>";
    AppendHtmlEscaped(svg, BarTitle(bar, chart.byDay));
    svg += "</title></rect>\n";
    if (countsShown) {
      AppendText(svg, middle, y - 4, "middle", "count", QByteArray::number(bar.count));
    }
    if (i % every != 0) continue;
    AppendText(svg, middle, PLOT_BOTTOM + 15, "middle", "tick", AxisLabel(bar.when, chart.byDay));
    const QByteArray day = AxisContext(bar.when, chart.byDay);
    if (day != context) {
      AppendText(svg, middle, PLOT_BOTTOM + 31, "middle", "tick context", day);
      context = day;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace corvel
