// corvel-history --label IMEI: the label of the tracker's latest ok record made again, from the
// record alone (device ID, profile, date, station), printed or written as the label options say.
#pragma once

#include "history_tool/history_command_line.h"

namespace corvel {

// Runs on the program's QGuiApplication; the exit status: 0 printed or written, 1 no ok record of
// the IMEI or the label failed, 2 a label size or history refused.
int RunLabel(const HistoryCommandLine& line);

}  // namespace corvel
