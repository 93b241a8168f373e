// The labels are a module of their own (corvel-labels.so: the LabelMaker with Qt Gui for the PDF
// page, libzint and libcups), loaded only by a run that asks for labels. A run without them loads
// none of those libraries: the dynamic loader's work for Qt Gui and libcups alone would double
// corvel-provision's start-up.
//
//   LabelsAsked(argv) ─► CommandLineApplication: the module's QGuiApplication, offscreen
//   OpenLabels(choice) ─► the module's LabelMaker::Open ─► TrackerLabels for the run
//
// The module is looked for beside the program (the build tree), then where the install puts it
// (lib/corvel-config, relative to the program's folder).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>

#include "label/label_choice.h"
#include "session/tracker_labels.h"

namespace corvel {

// Whether the arguments ask for labels (--label-printer or --label-dir, before any "--"): read
// before any application object exists. Never on Windows, which has no labels.
bool LabelsAsked(int argc, char** argv);

// A command-line program's application: a QCoreApplication, or when labels are asked for, the
// module's QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another). If
// the module cannot be loaded the program gets a QCoreApplication, and OpenLabels says why.
std::unique_ptr<QCoreApplication> CommandLineApplication(int& argc, char** argv);

// The labels `choice` makes (LabelMaker::Open in the module, on this thread, which needs a
// QGuiApplication); null with a one-line reason: the module missing, a size the label does not
// fit. The module stays loaded: what it made lives on.
std::unique_ptr<TrackerLabels> OpenLabels(const LabelChoice& choice, std::string& error);

// For tests and benchmarks, whose programs are not beside the module.
void UseLabelModuleAt(const QString& path);

}  // namespace corvel
