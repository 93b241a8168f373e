// A finished session as every face of a run gets it: its report and its record together, one
// value through one callback (PortRun::onFinished, Station::onSessionFinished). The record is
// what the history keeps of the session (history/history_record.h has its keys and its csv and
// JSON writers); with no history it is the same but for the keyed fingerprint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/tracker_report.h"

namespace corvel {

// What every record of a run carries beside the session's own: the station's name (--station,
// else the host name), the profile's file name and who is working the station (--operator).
struct RecordStamp {
  std::string station;
  std::string profile;
  std::optional<std::string> operatorName;  // none when nobody said
};

// Where a record stands in its station's chain of records (history/history_chain.h): set when the
// record is journalled, so every face of the run sees the record as the history keeps it.
struct ChainLink {
  std::string chainId;  // random, made when the chain starts
  std::int64_t seq = 0;
  std::string chain;  // lower-case hex HMAC-SHA256
};

struct SessionRecord {
  std::string id;  // unique
  TrackerReport report;
  std::string station;
  std::string profile;                      // the profile's file name
  std::string fingerprint;                  // empty without a history to key it
  std::optional<std::string> deviceId;      // the device ID sent, once its step was
  std::string version;                      // of the program that made the record
  std::optional<std::string> operatorName;  // who was working the station
  std::optional<ChainLink> link;            // none until journalled (and without a history)
};

// The record of a finished session, with a new unique id and this program's version: made once,
// when the session ends (in corvel_session, with Qt Core). A report without its start (one made
// elsewhere) is taken to have begun `ms` before now.
SessionRecord MakeSessionRecord(TrackerReport report, const RecordStamp& stamp,
                                std::string fingerprint, std::optional<std::string> deviceId);

}  // namespace corvel
