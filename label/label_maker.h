// The labels of a run: each one laid out, drawn as a PDF page (QPdfWriter; the program has a
// QGuiApplication on the offscreen platform whenever labels are on), its barcodes from libzint,
// and handed to a CUPS queue (libcups) or written to a folder, on a thread of its own so that no
// port ever waits for a label. On Windows a printed label is drawn on the printer's own page
// (Qt Print Support) instead of as a PDF.
//
//   Make(facts) ─► label thread: lay out ─► PDF ─► queue or file ─► `done(outcome)` on the caller's
//                                                                    thread
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "label/label_choice.h"
#include "session/tracker_labels.h"

namespace corvel {

class LabelMaker : public QObject, public TrackerLabels {
  Q_OBJECT

 public:
  // Null with the reason, for status 2 at the start, when `choice` cannot make readable labels:
  // a size they do not fit (the reason names the smallest size that fits). A queue or folder that
  // does not work is found label by label, as a failed outcome.
  static std::unique_ptr<LabelMaker> Open(const LabelChoice& choice, std::string& error);

  void Make(const LabelFacts& facts,
            std::function<void(const std::string& outcome)> done) override = 0;
};

}  // namespace corvel
