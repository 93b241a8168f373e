/*
 * Sets up the configuration window and routes its events. OnInitDialog fills the members with
 * defaults and copies them to the controls. After that, UpdateData moves values either way through
 * one DoDataExchange, so reading and writing share the same field order. Clicks and timer ticks
 * are dispatched to handlers that send a command or move the running exchange on, and the engine
 * reports back through Answered, ImeiReported and GaveUp. The value members are shared by all of
 * these, so a refresh writes the last values held and replaces text typed since.
 */
#include "app/config_dialog.h"

#include <array>

#include "app/data_exchange.h"
#include "app/dialog_template.h"
#include "app/group_controls.h"
#include "app/log_pane.h"
#include "app/settings_profile.h"
#include "corvel/build_settings.h"

namespace corvel {
namespace {

constexpr std::uint32_t SERVER_PORT_DEFAULT = 9903;
constexpr float TIME_ZONE_DEFAULT = 8.0f;
constexpr std::uint32_t DATA_INTERVAL_DEFAULT = 1440;
constexpr std::uint32_t START_TIME_DEFAULT = 540;
constexpr std::string_view APN_DEFAULT = "cmnet";

// The check boxes' places in the data exchange: all but the last before the DNS fields.
constexpr std::array<SettingsGroup, SETTINGS_GROUP_COUNT - 1> CHECK_BOXES_BEFORE_DNS = {
    SettingsGroup::Interval,  SettingsGroup::Apn,      SettingsGroup::DeviceId,
    SettingsGroup::GprsLogin, SettingsGroup::AddrPort, SettingsGroup::Auth1,
    SettingsGroup::Auth2,     SettingsGroup::Auth3,    SettingsGroup::Password,
    SettingsGroup::Protocol,  SettingsGroup::TimeZone, SettingsGroup::Dns};
constexpr SettingsGroup CHECK_BOX_LAST = SettingsGroup::MonitorMode;

// A group added without a place for its check box stops the build here.
constexpr bool EveryCheckBoxOnce() {
  // Counts each group's mentions: one listed twice gives 2 and one left out gives 0, and either
  // returns false. An enumerator at or beyond SETTINGS_GROUP_COUNT would index past the array,
  // which a constant expression does not allow, so that stops the build too.
  std::array<int, SETTINGS_GROUP_COUNT> seen{};
  for (const SettingsGroup group : CHECK_BOXES_BEFORE_DNS) ++seen[static_cast<std::size_t>(group)];
  ++seen[static_cast<std::size_t>(CHECK_BOX_LAST)];
  for (const int count : seen) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(EveryCheckBoxOnce(), "every group's check box has one place in the data exchange");

}  // namespace

ConfigDialog::ConfigDialog(WindowServices& window, SerialPort& port, std::string appName)
    : window(window), port(port), appName(std::move(appName)) {}

bool ConfigDialog::OnInitDialog() {
  // The host filled the combo lists from the template when it built the controls.
  UpdateData(false);

  if (window.AddSystemMenuSeparator()) {
    window.AddSystemMenuItem(IDM_SAVE_SETTINGS, SAVE_SETTINGS_MENU_TEXT);
    window.AddSystemMenuItem(IDM_LOAD_SETTINGS, LOAD_SETTINGS_MENU_TEXT);
  }
  // With an empty text the separator is skipped as well, since the left operand is tested first.
  if (!ABOUT_MENU_TEXT.empty() && window.AddSystemMenuSeparator()) {
    window.AddSystemMenuItem(IDM_ABOUTBOX, ABOUT_MENU_TEXT);
  }
  window.SetWindowIcon(IDR_MAINFRAME);

  window.ComboSelect(IDC_COMBO_PORT, 0);
  // No port is open yet: the port object says so itself.
  window.Enable(IDC_BTN_OPEN_COM, true);
  window.Enable(IDC_BTN_CLOSE_COM, false);

  deviceId = std::string(build_settings::DEFAULT_DEVICE_ID);
  apn = std::string(APN_DEFAULT);
  devicePassword = std::string(build_settings::DEFAULT_DEVICE_PASSWORD);
  // The data exchange carries no combo selection, so these are set directly. Index 0 is what
  // OnSetProtocol sends as TCP and OnSetMonitorMode as MonitorMode::All.
  window.ComboSelect(IDC_COMBO_PROTOCOL, 0);
  window.ComboSelect(IDC_COMBO_MONITOR_MODE, 0);
  UpdateData(false);

  window.SetTimer(TIMER_POLL, POLL_PERIOD);
  engine.Abandon();
  // The address control is also outside the data exchange; the numbers set below reach their
  // controls only with the UpdateData call after them.
  window.SetAddress(IDC_IPADDR_SERVER, build_settings::DEFAULT_SERVER_IP);
  serverPort = SERVER_PORT_DEFAULT;
  timeZone = TIME_ZONE_DEFAULT;
  dataInterval = DATA_INTERVAL_DEFAULT;
  startTime = START_TIME_DEFAULT;
  batchRunning = false;
  UpdateData(false);

  // The command buttons stay disabled until OnOpenCom has opened and prepared a port.
  EnableCommandButtons(false);
  // The framework then gives the focus to the first tab stop, "Exit".
  return true;
}

void ConfigDialog::OnDestroy() {
  if (PortHandle() != nullptr) ClosePort();
  window.KillTimer(TIMER_POLL);
  window.KillTimer(TIMER_BATCH);
}

void ConfigDialog::OnOK() {
  if (UpdateData(true)) window.EndDialog(IDOK);
}

void ConfigDialog::OnCancel() {
  window.EndDialog(IDCANCEL);
}

void ConfigDialog::OnClicked(ControlId id) {
  switch (id) {
    case IDOK:
      OnOK();
      break;
    case IDCANCEL:
      OnCancel();
      break;
    case IDC_BTN_OPEN_COM:
      OnOpenCom();
      break;
    case IDC_BTN_CLOSE_COM:
      OnCloseCom();
      break;
    case IDC_BTN_READ_INFO:
      OnReadInfo();
      break;
    case IDC_BTN_SET_ALL:
      OnSetAll();
      break;
    // Ids that belong to no group's button fall through here and are ignored.
    default:
      // A group's "Set" button.
      if (const GroupControls* group = GroupWithButton(id)) (this->*group->onSet)();
      break;
  }
}

void ConfigDialog::OnTimer(TimerId id) {
  if (id == TIMER_BATCH) {
    RunBatchStep();
  } else if (id == TIMER_POLL) {
    PollReply();
  }
}

bool ConfigDialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(window, saveAndValidate, appName);
  DoDataExchange(dx);
  return !dx.Failed();
}

// No result is tested between the calls: a refusal is kept in dx, and UpdateData asks for it once
// at the end.
void ConfigDialog::DoDataExchange(DataExchange& dx) {
  // The control members are bound by the host when it builds the window; what is left here is
  // the value members, in their fixed order.
  dx.Text(IDC_EDIT_DEVICE_ID, deviceId, DEVICE_ID_LENGTH);
  dx.Unsigned(IDC_EDIT_SERVER_PORT, serverPort, PORT_RANGE);
  dx.Unsigned(IDC_EDIT_INTERVAL, dataInterval, DATA_INTERVAL_RANGE);
  dx.Unsigned(IDC_EDIT_START_TIME, startTime, START_TIME_RANGE);
  dx.Text(IDC_EDIT_APN, apn);
  dx.Text(IDC_EDIT_GPRS_PASS, gprsPassword);
  dx.Text(IDC_EDIT_GPRS_USER, gprsUser);
  dx.Float(IDC_EDIT_TIMEZONE, timeZone, TIME_ZONE_RANGE);
  dx.Text(IDC_EDIT_DEVICE_PASSWORD, devicePassword, DEVICE_PASSWORD_LENGTH);
  dx.Text(IDC_EDIT_AUTH1, authNumber1, AUTH_NUMBER_MAX);
  dx.Text(IDC_EDIT_AUTH2, authNumber2, AUTH_NUMBER_MAX);
  dx.Text(IDC_EDIT_AUTH3, authNumber3, AUTH_NUMBER_MAX);
  for (const SettingsGroup group : CHECK_BOXES_BEFORE_DNS) dx.Check(selected, group);
  dx.Text(IDC_EDIT_DNS, dnsName, DNS_NAME_MAX);
  dx.Unsigned(IDC_EDIT_DNS_PORT, dnsPort);
  dx.Check(selected, CHECK_BOX_LAST);
}

void ConfigDialog::AppendLog(std::string line) {
  // The qualification is needed: inside the class the plain name finds this member, not the
  // namespace's function.
  corvel::AppendLog(window, IDC_EDIT_LOG, line);
}

void ConfigDialog::ShowMessage(std::string_view text, std::string_view detail) {
  window.MessageBox({text, appName, detail});
}

void ConfigDialog::EnableCommandButtons(bool enabled) {
  for (const ControlId id : COMMAND_BUTTONS) window.Enable(id, enabled);
}

// serverIp is not filled by the data exchange; OnSetAddrPort takes it from the address control
// before it builds its frame.
EchoValues ConfigDialog::Echo() const {
  return {deviceId, serverIp, serverPort, dataInterval, startTime};
}

// SendCommand calls this only after WritePort returns true, which includes a failed write on a
// port that is still there.
void ConfigDialog::BeginExchange(const CommandFrame& frame, std::uint8_t code) {
  engine.Begin(frame, code);
}

// An answer without a line leaves both the log and the controls untouched.
void ConfigDialog::Answered(const Answer& answer) {
  if (answer.line.empty()) return;
  if (answer.refreshAround) Refresh();
  AppendLog(std::string(answer.line));
  if (answer.refreshAround) Refresh();
}

void ConfigDialog::ImeiReported(std::string_view imei) {
  AppendLog("IMEI:" + std::string(imei));
}

// Stopping the batch here keeps the batch timer from going on to the next ticked group after a
// command that got no answer.
void ConfigDialog::GaveUp() {
  Refresh();
  AppendLog(std::string(GIVE_UP_LINE));
  if (batchRunning) StopBatch();
}

}  // namespace corvel
