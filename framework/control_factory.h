// Widgets from the dialog template: one function per template row, the platform's own control
// for each kind, placed by dialog units.
#pragma once

#include <QString>

#include "app/dialog_template.h"
#include "framework/dialog_units.h"

class QPushButton;
class QWidget;

namespace corvel {

// Every push button of the window is made here, so the button class is chosen in one place.
QPushButton* MakePushButton(const QString& caption, QWidget* parent);

// The widget for one template row, child of `parent`, at its place.
QWidget* MakeControl(const ControlTemplate& control, const DialogUnits& units, QWidget* parent);

}  // namespace corvel
