// The board's page, drawn on the server from the state: the whole page for `/` (with JavaScript
// off it reloads itself every 5 s), and the line alone for `/line`, which the page's script
// fetches again at each event of `/events`. Every value from the history or a station goes in
// escaped. `kiosk`: large type and no controls, for a screen on the wall.
#pragma once

#include <QByteArray>

#include "board/board_state.h"

namespace corvel {

// "Line board", with the stalls counted when there are any: "Line board (2 stalls)".
QByteArray BoardTitle(const BoardState& state);

QByteArray BoardPageHtml(const BoardState& state, bool kiosk);
QByteArray LineHtml(const BoardState& state, bool kiosk);

// The page's stylesheet and script, served by the board itself (/board.css, /board.js).
QByteArray BoardStyle();
QByteArray BoardScript();

}  // namespace corvel
