// A label written to a folder as <imei>.pdf, whole or not at all (QSaveFile: a reader never
// sees half a label, and a label made again replaces the old one at once).
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "label/label_choice.h"

namespace corvel {

// "written", or "failed: <reason>": a folder that does not exist (it is not made: a mistyped
// name would otherwise swallow the labels) or cannot be written.
std::string WriteLabelFile(const QString& folder, const std::string& imei, const QByteArray& pdf);

}  // namespace corvel
