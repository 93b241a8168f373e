// The labels' module's three entries, found by name (label/label_module.cpp). What they make is
// owned by the program from then on: the pointers cross the module's C boundary bare.
#include <QGuiApplication>
#include <memory>
#include <string>
#include <vector>

#include "label/label_maker.h"
#ifdef Q_OS_WIN
#include "label/label_printer.h"
#else
#include "label/label_queue.h"
#endif

extern "C" Q_DECL_EXPORT QCoreApplication* corvel_label_application(int* argc, char** argv) {
  return std::make_unique<QGuiApplication>(*argc, argv).release();
}

extern "C" Q_DECL_EXPORT corvel::TrackerLabels* corvel_open_labels(
    const corvel::LabelChoice* choice, std::string* error) {
  return corvel::LabelMaker::Open(*choice, *error).release();
}

// The printers a label can go to, the default one first: CUPS queues on Linux, the system's
// printers on Windows.
extern "C" Q_DECL_EXPORT void corvel_label_printers(std::vector<std::string>* names) {
#ifdef Q_OS_WIN
  *names = corvel::PrinterNames();
#else
  *names = corvel::QueueNames();
#endif
}
