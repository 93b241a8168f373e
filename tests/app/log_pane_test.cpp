/*
 * Checks how lines are appended to the log's edit control and when it is cleared, on a headless
 * window alone, with no dialog or port.
 */
#include "app/log_pane.h"

#include <gtest/gtest.h>

#include "tests/support/headless_window.h"

namespace corvel {
namespace {

TEST(LogPane, JoinsLinesWithCrLfAndNoneAtTheEnd) {
  testing::HeadlessWindow window;
  AppendLog(window, IDC_EDIT_LOG, "first");
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "first");
  AppendLog(window, IDC_EDIT_LOG, "second");
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "first\r\nsecond");
  // Each append moves the caret to the end once.
  EXPECT_EQ(window.CaretToEndCount(), 2);
}

TEST(LogPane, KeepsWhatTheOperatorTyped) {
  testing::HeadlessWindow window;
  window.Type(IDC_EDIT_LOG, "my note");
  AppendLog(window, IDC_EDIT_LOG, "Set GPRS APN ...");
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "my note\r\nSet GPRS APN ...");
}

TEST(LogPane, ClearsOnlyOutsideABatch) {
  testing::HeadlessWindow window;
  window.SetText(IDC_EDIT_LOG, "old");
  // True means a batch is running, which keeps the lines logged so far.
  ClearLogUnlessBatch(window, IDC_EDIT_LOG, true);
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "old");
  ClearLogUnlessBatch(window, IDC_EDIT_LOG, false);
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "");
}

}  // namespace
}  // namespace corvel
