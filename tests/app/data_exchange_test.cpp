/*
 * Checks both directions between the window's controls and the dialog's fields: UpdateData(true)
 * reads the controls, UpdateData(false) writes them. A read goes through the fields in a fixed
 * order and stops at the first one it refuses, with one message and the focus on that control.
 * Fields already read keep their new values, so a failed read leaves the dialog partly updated.
 */
#include <gtest/gtest.h>

#include "tests/support/dialog_fixture.h"

namespace corvel::testing {
namespace {

using Exchange = DialogFixture;

struct ReadCase {
  ControlId control;
  std::string typed;
  std::string prompt;  // empty: the read passes
};

TEST(DataExchange, PromptsForEachKindOfRefusal) {
  // Spaces around a number are accepted, spaces inside it are not. Text that is no number and a
  // number out of range give different prompts. The DNS port of 65536 and the APN of 300
  // characters pass because their limits are checked by the commands, not by the read.
  const std::vector<ReadCase> cases = {
      {IDC_EDIT_SERVER_PORT, " 80 ", ""},
      {IDC_EDIT_SERVER_PORT, "65536", "“请填入一个在0和65535之间的整数。”"},
      {IDC_EDIT_SERVER_PORT, "", "“请填入一个正整数。”"},
      {IDC_EDIT_SERVER_PORT, "abc", "“请填入一个正整数。”"},
      {IDC_EDIT_SERVER_PORT, "-1", "“请填入一个正整数。”"},
      {IDC_EDIT_SERVER_PORT, "99 03", "“请填入一个正整数。”"},
      {IDC_EDIT_INTERVAL, "4", "“请填入一个在5和1440之间的整数。”"},
      {IDC_EDIT_START_TIME, "1440", "“请填入一个在0和1439之间的整数。”"},
      {IDC_EDIT_DNS_PORT, "65536", ""},
      {IDC_EDIT_TIMEZONE, "-12", ""},
      {IDC_EDIT_TIMEZONE, "12", ""},
      {IDC_EDIT_TIMEZONE, "-5.5", ""},
      {IDC_EDIT_TIMEZONE, "12.5", "“请填入一个在-12和12之间的数字。”"},
      {IDC_EDIT_TIMEZONE, "-0", "请键入一个数。"},
      {IDC_EDIT_DEVICE_ID, "123456789012", "“请填入不多于11个的字符。”"},
      {IDC_EDIT_DEVICE_PASSWORD, "1234567", "“请填入不多于6个的字符。”"},
      {IDC_EDIT_AUTH2, std::string(18, '1'), "“请填入不多于17个的字符。”"},
      {IDC_EDIT_DNS, std::string(24, 'd'), "“请填入不多于23个的字符。”"},
      {IDC_EDIT_APN, std::string(300, 'a'), ""},
  };
  for (const auto& c : cases) {
    HeadlessWindow window;
    MemoryPort port;
    ConfigDialog dialog(window, port, std::string(APP_NAME));
    // Initialising fills the other fields with valid defaults, so only the control under test can
    // cause a prompt.
    dialog.OnInitDialog();
    // Set past any typing limit: the read must hold its rules on its own.
    window.Control(c.control).text = c.typed;
    const bool passed = dialog.UpdateData(true);
    EXPECT_EQ(passed, c.prompt.empty()) << c.control << " '" << c.typed << "'";
    if (c.prompt.empty()) {
      EXPECT_TRUE(window.Messages().empty()) << c.typed;
    } else {
      ASSERT_EQ(window.Messages().size(), 1u) << c.typed;
      EXPECT_EQ(window.Messages()[0].text, c.prompt);
      EXPECT_EQ(window.Messages()[0].caption, APP_NAME);
      EXPECT_EQ(window.FocusedControl(), c.control);
      EXPECT_TRUE(window.WholeTextSelected());
    }
  }
}

// The interval is stored before its range is checked, so even the refused 3 reaches the dialog,
// while the start time, the APN and the tick box after it are not read.
TEST_F(Exchange, ARefusedFieldLeavesEarlierFieldsNewAndLaterFieldsOld) {
  window.Type(IDC_EDIT_SERVER_PORT, "8080");
  window.Type(IDC_EDIT_INTERVAL, "3");
  window.Type(IDC_EDIT_START_TIME, "100");
  window.Type(IDC_EDIT_APN, "internet");
  window.SetChecked(IDC_CHK_DNS, true);

  EXPECT_FALSE(dialog.UpdateData(true));
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"“请填入一个在5和1440之间的整数。”"});
  EXPECT_EQ(dialog.serverPort, 8080u);  // before: new
  EXPECT_EQ(dialog.dataInterval, 3u);   // failing range rule: new
  EXPECT_EQ(dialog.startTime, 540u);    // after: old
  EXPECT_EQ(dialog.apn, "cmnet");
  EXPECT_FALSE(dialog.selected.Contains(SettingsGroup::Dns));
  EXPECT_EQ(window.FocusedControl(), IDC_EDIT_INTERVAL);
}

// Text that cannot be parsed leaves 9903 in place, but 65536 parses and is stored before the range
// refuses it.
TEST_F(Exchange, ANumberThatIsNotANumberKeepsItsOldValue) {
  window.Type(IDC_EDIT_SERVER_PORT, "port");
  EXPECT_FALSE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.serverPort, 9903u);

  window.Type(IDC_EDIT_SERVER_PORT, "65536");
  EXPECT_FALSE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.serverPort, 65536u);
}

TEST_F(Exchange, WritingReplacesWhatWasTypedAndRoundTripsTheTimeZone) {
  window.Type(IDC_EDIT_TIMEZONE, "-5.5");
  ASSERT_TRUE(dialog.UpdateData(true));
  // The 3 is never read, so writing puts back the -5.5 the dialog holds.
  window.Type(IDC_EDIT_TIMEZONE, "3");
  dialog.UpdateData(false);
  EXPECT_EQ(window.GetText(IDC_EDIT_TIMEZONE), "-5.5");

  dialog.selected.Set(SettingsGroup::Apn, true);
  dialog.UpdateData(false);
  EXPECT_TRUE(window.IsChecked(IDC_CHK_APN));
}

TEST_F(Exchange, TheLogPaneIsNotPartOfTheExchange) {
  window.Type(IDC_EDIT_LOG, "notes");
  dialog.UpdateData(false);
  EXPECT_TRUE(dialog.UpdateData(true));
  EXPECT_EQ(window.GetText(IDC_EDIT_LOG), "notes");
}

}  // namespace
}  // namespace corvel::testing
