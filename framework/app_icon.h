// Icon resources by id, from the images compiled into the program (res/).
#pragma once

#include <QIcon>

namespace corvel {

// The icon for a resource id; a null icon for an id the program does not have.
QIcon AppIcon(int resourceId);

}  // namespace corvel
