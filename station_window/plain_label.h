// A label for text read from across the bench: its size and weight given, shown as plain text
// (a port or profile name is never taken for markup).
#pragma once

#include <QLabel>

namespace corvel {

QLabel* PlainLabel(QWidget* parent, int pointSize, bool bold);

}  // namespace corvel
