// The delivery report's trackers-per-hour chart: an inline SVG bar chart, one bar per hour (or
// day) that has records, with its axes labelled. Drawn as text so the page needs no script and
// prints as sharp as its type.
#pragma once

#include <QByteArray>

#include "delivery_report/delivery_summary.h"

namespace corvel {

// The chart's title as the page heads it: "Trackers per hour (UTC)", or per day and why.
QByteArray TrackersChartTitle(const TrackerBars& chart);
// The <svg> element; an empty chart is a line that says so.
QByteArray TrackersChartSvg(const TrackerBars& chart);

}  // namespace corvel
