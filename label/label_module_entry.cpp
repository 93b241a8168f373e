// The labels' module's two entries, found by name (label/label_module.cpp). What they make is
// owned by the program from then on: the pointers cross the module's C boundary bare.
#include <QGuiApplication>
#include <memory>
#include <string>

#include "label/label_maker.h"

extern "C" Q_DECL_EXPORT QCoreApplication* corvel_label_application(int* argc, char** argv) {
  return std::make_unique<QGuiApplication>(*argc, argv).release();
}

extern "C" Q_DECL_EXPORT corvel::TrackerLabels* corvel_open_labels(
    const corvel::LabelChoice* choice, std::string* error) {
  return corvel::LabelMaker::Open(*choice, *error).release();
}
