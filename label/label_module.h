// The labels are a module of their own (corvel-labels.so, corvel-labels.dll on Windows: the
// LabelMaker with Qt Gui for the PDF page, libzint, and libcups or on Windows Qt Print Support),
// loaded only by a run that asks for labels. A run without them loads none of those libraries: the
// dynamic loader's work for Qt Gui and libcups alone would double corvel-provision's start-up.
//
//   LabelsAsked(argv) ─► CommandLineApplication: the module's QGuiApplication, offscreen
//   OpenLabels(choice) ─► the module's LabelMaker::Open ─► TrackerLabels for the run
//   LabelPrinters() ─► the printers the module sees, for the station's "Labels..."
//
// The module is looked for beside the program (the build tree, and the Windows package), then
// where the Linux install puts it (lib/corvel-config, relative to the program's folder).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "label/label_choice.h"
#include "session/tracker_labels.h"

namespace corvel {

// Whether the arguments ask for labels (--label-printer or --label-dir, before any "--"): read
// before any application object exists.
bool LabelsAsked(int argc, char** argv);

// A command-line program's application: a QCoreApplication, or when labels are asked for, the
// module's QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another). If
// the module cannot be loaded the program gets a QCoreApplication, and OpenLabels says why.
std::unique_ptr<QCoreApplication> CommandLineApplication(int& argc, char** argv);

// The labels `choice` makes (LabelMaker::Open in the module, on this thread, which needs a
// QGuiApplication); null with a one-line reason: the module missing, a size the label does not
// fit. The module stays loaded: what it made lives on.
std::unique_ptr<TrackerLabels> OpenLabels(const LabelChoice& choice, std::string& error);

// The printers a label can be printed on, the system's default one first: the CUPS queues of the
// server libcups is set to on Linux, the printers Windows lists on Windows. Empty with the reason
// when the module cannot be loaded; empty without one when there are none (or no server).
std::vector<QString> LabelPrinters(std::string& error);

// For tests and benchmarks, whose programs are not beside the module.
void UseLabelModuleAt(const QString& path);

}  // namespace corvel
