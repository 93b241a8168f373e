/*
 * Checks the configuration dialog as it stands right after start-up, and how OK, Cancel and
 * destruction end it. Both suites are aliases of one fixture, which supplies the dialog, a
 * headless window and a recording port; no test initialises the dialog itself. Starting values are
 * checked on two sides, the window's controls and the dialog's fields, because typed text reaches
 * the fields only when the dialog reads the window.
 */
#include <gtest/gtest.h>

#include "app/dialog_template.h"
#include "corvel/build_settings.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/expected_start.h"

namespace corvel::testing {
namespace {

using Initialised = DialogFixture;

TEST_F(Initialised, ShowsTheDefaults) {
  const auto texts = ExpectedStartTexts();
  for (const auto& [id, text] : texts) EXPECT_EQ(window.GetText(id), text) << id;
  EXPECT_EQ(window.GetAddress(IDC_IPADDR_SERVER), build_settings::DEFAULT_SERVER_IP);
  EXPECT_EQ(window.ComboSelectedIndex(IDC_COMBO_PORT), 0);
  EXPECT_EQ(window.ComboSelectedIndex(IDC_COMBO_PROTOCOL), 0);
  EXPECT_EQ(window.ComboSelectedIndex(IDC_COMBO_MONITOR_MODE), 0);

  // Walking the dialog template covers a check box added there later without a change here.
  for (const ControlTemplate& c : ConfigDialogTemplate().controls) {
    if (c.kind == ControlKind::CheckBox) {
      EXPECT_FALSE(window.IsChecked(c.id)) << c.name;
    }
  }
  EXPECT_EQ(dialog.serverPort, 9903u);
  // 8 is exact in a float, so plain equality is enough.
  EXPECT_EQ(dialog.timeZone, 8.0f);
  EXPECT_EQ(dialog.dataInterval, 1440u);
  EXPECT_EQ(dialog.startTime, 540u);
  EXPECT_FALSE(dialog.batchRunning);
  EXPECT_FALSE(dialog.Exchange().awaitingReply());
  EXPECT_EQ(dialog.PortHandle(), nullptr);
}

TEST_F(Initialised, OnlyExitAndOpenComCanBeClicked) {
  int enabledButtons = 0;
  for (const ControlTemplate& c : ConfigDialogTemplate().controls) {
    if (c.kind != ControlKind::PushButton) continue;
    const bool enabled = window.Control(c.id).enabled;
    EXPECT_EQ(enabled, c.id == IDCANCEL || c.id == IDC_BTN_OPEN_COM) << c.name;
    enabledButtons += enabled ? 1 : 0;
  }
  // The loop alone would also pass if the template listed neither of the two buttons; the count
  // rules that out.
  EXPECT_EQ(enabledButtons, 2);
}

TEST_F(Initialised, RunsThePollTimerAndHidesTheMonitorModeGroup) {
  // Polling runs from the start, although no port is open yet.
  EXPECT_EQ(window.TimerPeriod(TIMER_POLL), std::chrono::milliseconds(100));
  EXPECT_FALSE(window.TimerRunning(TIMER_BATCH));
  for (ControlId id : {IDC_COMBO_MONITOR_MODE, IDC_BTN_SET_MONITOR_MODE, IDC_CHK_MONITOR_MODE}) {
    EXPECT_FALSE(window.Control(id).visible) << id;
  }
  EXPECT_EQ(window.SystemMenu(),
            (std::vector<std::pair<unsigned, std::string>>{{0, ""},
                                                           {32, "Save Settings..."},
                                                           {48, "Load Settings..."},
                                                           {0, ""},
                                                           {16, "关于 Corvel Config  (&A)..."}}));
  EXPECT_EQ(window.WindowIcon(), IDR_MAINFRAME);
}

TEST_F(Initialised, SetsTypingLimitsOnTheBoundedTexts) {
  const std::vector<std::pair<ControlId, std::size_t>> limits = {
      {IDC_EDIT_DEVICE_ID, 11}, {IDC_EDIT_DEVICE_PASSWORD, 6}, {IDC_EDIT_AUTH1, 17},
      {IDC_EDIT_AUTH2, 17},     {IDC_EDIT_AUTH3, 17},          {IDC_EDIT_DNS, 23}};
  for (const auto& [id, limit] : limits) EXPECT_EQ(window.Control(id).typingLimit, limit) << id;
  for (ControlId id : {IDC_EDIT_APN, IDC_EDIT_GPRS_USER, IDC_EDIT_GPRS_PASS, IDC_EDIT_LOG}) {
    EXPECT_FALSE(window.Control(id).typingLimit) << id;
  }
}

TEST_F(Initialised, AboutCommandIgnoresTheLowFourBits) {
  // With the low four bits masked off, 16 to 31 all become 16 (31 & ~15 = 16), while 32 is already
  // the next command.
  for (unsigned id = 16; id <= 31; ++id) EXPECT_TRUE(ConfigDialog::IsAboutCommand(id)) << id;
  EXPECT_FALSE(ConfigDialog::IsAboutCommand(32));
  EXPECT_FALSE(ConfigDialog::IsAboutCommand(0xF060));  // close
}

using Ending = DialogFixture;

TEST_F(Ending, OkReadsEveryFieldAndStaysOpenOnARefusal) {
  // 3 lies below the lower bound of 5, so the read is refused and the dialog has no end result; 60
  // then passes and ends it.
  window.Type(IDC_EDIT_INTERVAL, "3");
  dialog.OnOK();
  EXPECT_FALSE(window.EndResult());
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"“请填入一个在5和1440之间的整数。”"});

  window.Type(IDC_EDIT_INTERVAL, "60");
  dialog.OnOK();
  EXPECT_EQ(window.EndResult(), IDOK);
  EXPECT_EQ(dialog.dataInterval, 60u);
}

TEST_F(Ending, CancelReadsNothing) {
  // A read would refuse this text, so the empty message list below shows that Cancel did not
  // attempt one.
  window.Type(IDC_EDIT_INTERVAL, "not a number");
  window.Type(IDC_EDIT_APN, "internet");
  Click(IDCANCEL);
  EXPECT_EQ(window.EndResult(), IDCANCEL);
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(dialog.apn, "cmnet");
}

TEST_F(Ending, DestroyClosesAnOpenPortOnceAndKillsTheTimers) {
  OpenPort();
  Click(IDC_BTN_SET_ALL);
  dialog.OnDestroy();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(dialog.PortHandle(), nullptr);
  EXPECT_FALSE(window.TimerRunning(TIMER_POLL));
  EXPECT_FALSE(window.TimerRunning(TIMER_BATCH));
  const auto& calls = port.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 1);
  EXPECT_EQ(calls.back(), "close");
  // Counted from the end, DTR drops two calls before the close, while the port is still open.
  EXPECT_EQ(calls[calls.size() - 3], "dtr off");
}

TEST_F(Ending, DestroyAfterCloseComClosesNothingAgain) {
  OpenPort();
  Click(IDC_BTN_CLOSE_COM);
  // The button has already released the port, so the count stays at one only if destruction finds
  // nothing left to close.
  dialog.OnDestroy();
  const auto& calls = port.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 1);
}

}  // namespace
}  // namespace corvel::testing
