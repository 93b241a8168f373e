#include "session/label_facts.h"

namespace corvel {

std::optional<LabelFacts> LabelFactsOf(const SessionRecord& record) {
  const TrackerReport& report = record.report;
  if (ResultWord(report) != "ok" || !report.imei) return std::nullopt;
  // The label's date is the session's end: when the tracker was configured.
  return LabelFacts{*report.imei, record.deviceId, record.profile, report.started + report.ms,
                    record.station};
}

}  // namespace corvel
