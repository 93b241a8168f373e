// Where the window icon goes while the window is minimised: centred in the client area, with
// C's truncating division so a client narrower than the icon gives a small negative offset.
#pragma once

namespace corvel {

struct IconPosition {
  int x;
  int y;
};

IconPosition PlaceIcon(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

}  // namespace corvel
