#include "app/icon_placement.h"

namespace corvel {

IconPosition PlaceIcon(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  // C++ integer division truncates toward zero, as the placement rule requires.
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace corvel
