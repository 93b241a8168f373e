// corvel-station's window icon, from the images compiled into the program (res/).
#pragma once

#include <QIcon>

namespace corvel {

QIcon StationIcon();

}  // namespace corvel
