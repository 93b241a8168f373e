#include "label/label_maker.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include "label/label_folder.h"
#include "label/label_layout.h"
#include "label/label_page.h"
#include "label/label_text.h"
#ifdef Q_OS_WIN
#include "label/label_printer.h"
#else
#include "label/label_queue.h"
#endif

namespace corvel {
namespace {

std::string MadeLabel(const LabelChoice& choice, const LabelFacts& facts) {
#ifdef Q_OS_WIN
  // Windows prints through the printer's own driver: the page is drawn for it, not as a PDF.
  if (choice.target == LabelChoice::Target::Printer) {
    return PrintLabelOn(choice.printer, facts, choice.size);
  }
#endif
  std::string error;
  const auto pdf = LabelPdf(facts, choice.size, error);
  if (!pdf) return "failed: " + error;
#ifdef Q_OS_WIN
  return WriteLabelFile(choice.folder, facts.imei, *pdf);
#else
  if (choice.target == LabelChoice::Target::Folder) {
    return WriteLabelFile(choice.folder, facts.imei, *pdf);
  }
  return PrintLabel(choice.printer.toStdString(), LabelTitle(facts.imei),
                    std::string_view(pdf->constData(), static_cast<std::size_t>(pdf->size())));
#endif
}

// The labels are made one after another on a thread of the maker's own, in the events of an
// object that lives there; each outcome is posted back to the maker's thread.
class ThreadedLabelMaker final : public LabelMaker {
 public:
  explicit ThreadedLabelMaker(LabelChoice chosen) : choice(std::move(chosen)) {
    thread.setObjectName(QStringLiteral("labels"));
    worker.moveToThread(&thread);
    thread.start();
  }

  // A label under way is finished (its outcome is not delivered); those still waiting are not
  // made.
  ~ThreadedLabelMaker() override {
    thread.quit();
    thread.wait();
  }

  void Make(const LabelFacts& facts,
            std::function<void(const std::string& outcome)> done) override {
    QMetaObject::invokeMethod(
        &worker,
        [this, chosen = choice, facts, done = std::move(done)]() mutable {
          std::string outcome = MadeLabel(chosen, facts);
          // The maker outlives this: its destructor waits for the thread.
          QMetaObject::invokeMethod(
              this, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  }

 private:
  const LabelChoice choice;
  QThread thread;
  QObject worker;
};

}  // namespace

std::unique_ptr<LabelMaker> LabelMaker::Open(const LabelChoice& choice, std::string& error) {
  if (!choice.Enabled()) {
    error = "no label printer or folder chosen";
    return nullptr;
  }
  if (auto refusal = LabelSizeRefusal(choice.size)) {
    error = std::move(*refusal);
    return nullptr;
  }
  // QPdfWriter and the fonts need the program's QGuiApplication.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    error = "labels need a QGuiApplication (the offscreen platform will do)";
    return nullptr;
  }
  if (!LoadLabelFont()) {
    error = std::string("the font ") + LABEL_FONT + " cannot be loaded";
    return nullptr;
  }
  return std::make_unique<ThreadedLabelMaker>(choice);
}

}  // namespace corvel
