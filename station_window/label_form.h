// The "Labels" dialog's fields and what they choose, read by the rules the command line's
// --label-* options follow, without widgets: on or off, a print queue or a folder, the size.
#pragma once

#include <QString>
#include <optional>

#include "label/label_choice.h"

namespace corvel {

struct LabelForm {
  bool on = false;
  bool toPrinter = true;  // else written to a folder
  QString printer;
  QString folder;
  QString size = QStringLiteral("62x29");
};

// The form the dialog opens with for `choice`.
LabelForm FormOf(const LabelChoice& choice);

// The choice the form makes into `choice`, or why it makes none. A form that is off refuses
// nothing: the name of its target and a good size are kept for the next time labels are on.
std::optional<QString> ReadLabelForm(const LabelForm& form, LabelChoice& choice);

// The labels in use in a few words: "off", "printed on labels, 62x29 mm", "written to
// /srv/labels, 100x50.5 mm".
QString LabelChoiceText(const LabelChoice& choice);

}  // namespace corvel
