// A program's arguments as text, and without the options Qt's application object takes for
// itself: what a program parses before any application object exists.
#pragma once

#include <QStringList>

namespace corvel {

// argv as text, before any application object exists to give it.
QStringList ArgumentsOf(int argc, char** argv);

// The arguments without the options Qt's application object takes out of argv itself (-platform
// NAME, -style NAME, -reverse, ...), which it reads later.
QStringList WithoutQtOptions(const QStringList& arguments);

}  // namespace corvel
