/*
 * Drives a maker's callback to its end on the calling thread by running Qt's events until the
 * outcome arrives, and supplies fixed facts to make a label from.
 */
#include "tests/label/made_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <optional>

namespace corvel::testing {

std::string MadeLabel(LabelMaker& maker, const LabelFacts& facts) {
  std::optional<std::string> outcome;
  QThread* const caller = QThread::currentThread();
  bool onCaller = false;
  // The callback writes to locals by reference, so this function must not return before it has
  // run.
  maker.Make(facts, [&](const std::string& made) {
    outcome = made;
    onCaller = QThread::currentThread() == caller;
  });
  EXPECT_FALSE(outcome)
      << "the outcome came inside Make: the label was made on the caller's thread";
  while (!outcome) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(onCaller) << "the outcome came on another thread";
  return *outcome;
}

LabelFacts ExampleFacts() {
  using namespace std::chrono;
  return {"490154203237518", std::string("80571924603"), "example-profile.ini",
          sys_days{year{2026} / 12 / 15} + 9h + 30min, "Prüfstand-1"};
}

}  // namespace corvel::testing
