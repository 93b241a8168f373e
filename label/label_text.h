// What a label says, and what its file and print job are called, from the tracker's facts alone.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "session/tracker_labels.h"

namespace corvel {

// 15 digits: an IMEI as the label's barcode and its file name take it.
bool IsImei(std::string_view text);

// A name CUPS gives a queue: 1 to 127 printable characters, none of space, '/', '\', '?', '#',
// '\'' or '"'. Anything else names no queue (and never reaches a printer's URI).
bool IsQueueName(std::string_view text);

// The QR code's text: "IMEI=<imei>;ID=<device id>", or "IMEI=<imei>" when no ID was sent.
std::string LabelQrText(const LabelFacts& facts);

// The day the tracker was configured, in UTC: "2026-12-15".
std::string LabelDate(std::chrono::system_clock::time_point configured);

// "Corvel label <imei>": the print job's title and the PDF's.
std::string LabelTitle(const std::string& imei);

// "<imei>.pdf"
std::string LabelFileName(const std::string& imei);

}  // namespace corvel
