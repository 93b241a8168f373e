// The whole state the board shows, as one value: the line's view, the shift's totals, when it
// was taken and whether the history could be read. `/state.json` and each event of `/events`
// carry it as JSON; the page is drawn from it.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "board/line_state.h"
#include "board/line_totals.h"

namespace corvel {

struct BoardState {
  WallTime taken;
  WallTime since;  // the shift's start
  LineView line;
  LineTotals totals;
  std::optional<std::string> historyProblem;  // why the history cannot be read now
};

// Every value as JSON escapes it; times as UTC text ("2026-12-18T09:41:27.000Z").
QByteArray StateJson(const BoardState& state);

// The hours from the shift's start to when the state was taken.
double ShiftHours(const BoardState& state);

}  // namespace corvel
