// ConfigDialog: the configuration window's model, free of any toolkit.
//
//   click "Set" ─► OnClicked ─► its group's row of controls (group_controls.h) ─► OnSetXxx
//     OnSetXxx ─► UpdateData(TRUE) ─► checks ─► AppendLog("Start ...")
//                    └─► EncodeXxx (protocol/commands.h) ─► WritePort ─► engine.Begin
//   TIMER_POLL (100 ms) ─► PollReply ─► pollDriver.Tick ─► ReadPort ─► FindReplyFrame
//                    └─► engine.Offer: the command table's reply rule ─► Answered / GaveUp
//                    └─► AppendLog
//   TIMER_BATCH (50 ms) ─► RunBatchStep ─► the next ticked group's OnSetXxx
//
// A host (the Qt window, or the headless host of the tests) builds the controls from the dialog
// template, implements WindowServices and forwards clicks, timer ticks and the OK/cancel
// commands here. Everything runs on the host's one thread; a modal message box runs timer ticks
// in full inside it (a poll tick, a batch step), except that no batch step begins while another
// is held in a box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/control_ids.h"
#include "app/window_services.h"
#include "exchange/exchange_engine.h"
#include "exchange/poll_driver.h"
#include "profile/profile.h"
#include "profile/profile_rules.h"
#include "protocol/commands.h"
#include "serial/serial_port.h"

namespace corvel {

class DataExchange;

inline constexpr auto BATCH_PERIOD = std::chrono::milliseconds{50};
inline constexpr std::uint8_t BATCH_STEP_COUNT = SETTINGS_GROUP_COUNT;

inline constexpr std::string_view SET_ALL_CAPTION = "Set All Select";
inline constexpr std::string_view STOP_SET_CAPTION = "Stop Set";

// The window is the exchange engine's front end: its port is the line, its log pane and controls
// take the outcomes, its fields are what echoes are compared with.
class ConfigDialog : private ExchangeLine, private ExchangeOutcomes, private EchoSource {
 public:
  // `port` is the one serial port object the window opens and closes; `appName` captions every
  // message box (the program file's name without extension).
  ConfigDialog(WindowServices& window, SerialPort& port, std::string appName);
  ~ConfigDialog() override = default;
  ConfigDialog(const ConfigDialog&) = delete;
  ConfigDialog& operator=(const ConfigDialog&) = delete;

  // --- Lifecycle -------------------------------------------------------------------------
  bool OnInitDialog();
  void OnDestroy();
  // Enter: read every field; end the dialog only when all pass.
  void OnOK();
  // Exit, Esc and the close box: end at once, reading nothing.
  void OnCancel();
  // A click on a control, dispatched by its id.
  void OnClicked(ControlId id);
  void OnTimer(TimerId id);
  // True when the window-menu command opens the About box (low four bits ignored).
  static bool IsAboutCommand(unsigned commandId) { return (commandId & 0xFFF0u) == IDM_ABOUTBOX; }

  // --- Data exchange ---------------------------------------------------------------------
  // FALSE writes every value into its control; TRUE reads them back and stops at the first
  // refused field, after its prompt. Returns false then.
  bool UpdateData(bool saveAndValidate);
  void DoDataExchange(DataExchange& dx);

  // --- Log pane --------------------------------------------------------------------------
  void AppendLog(std::string line);

  // --- Serial port -----------------------------------------------------------------------
  void OnOpenCom();
  void OnCloseCom();
  void ClosePort();
  // A failed write says "Send Fail!" and the exchange runs on (its retransmissions try again),
  // unless the port has gone with its device: then the exchange and a running batch end with
  // "Operation Fail!" and the window shows the port closed before the one message. False then.
  bool WritePort(std::span<const std::uint8_t> bytes);
  std::size_t ReadPort(std::span<std::uint8_t> out);
  // The open port; null when none is open. The port object is the one record of that: a device
  // that went away has closed it.
  SerialPort* PortHandle() const { return port.IsOpen() ? &port : nullptr; }

  // --- Commands --------------------------------------------------------------------------
  void OnSetDeviceId();
  void OnSetAddrPort();
  void OnSetDataInterval();
  void OnReadInfo();
  void OnSetApn();
  void OnSetGprsLogin();
  void OnSetProtocol();
  void OnSetTimeZone();
  void OnSetDevicePassword();
  void OnSetAuthNumber1();
  void OnSetAuthNumber2();
  void OnSetAuthNumber3();
  void OnSetDns();
  void OnSetMonitorMode();

  // --- Exchange and batch ----------------------------------------------------------------
  void BeginExchange(const CommandFrame& frame, std::uint8_t code);
  void PollReply() { pollDriver.Tick(); }
  void OnSetAll();
  void RunBatchStep();
  void StopBatch();

  const PendingExchange& Exchange() const { return engine.State(); }

  // --- Settings files --------------------------------------------------------------------
  // Reads every field, as "Set All Select" does; the ticked groups as a profile to be saved as
  // `fileName`, or nullopt after a message: a refused field's prompt, nothing ticked, or the
  // values the profile rules refuse (which key broke which rule).
  std::optional<Profile> SettingsToSave(std::string_view fileName);
  // The file could not be written: says so, with `reason` under it.
  void SettingsNotSaved(std::string_view reason);
  // A profile read from a file: its groups filled in and ticked, every other group unticked with
  // its text left as it is. A file the profile rules refused changes nothing and is told with
  // its refusals, one a line. True when loaded.
  bool LoadSettings(const ProfileResult& read);

  // --- Exchange state ----------------------------------------------------------------------
  std::uint8_t batchStep = 0;
  bool batchRunning = false;
  Ipv4Octets serverIp{};

  // --- Values, in data-exchange order ------------------------------------------------------
  std::string deviceId;
  std::uint32_t serverPort = 0;
  std::uint32_t dataInterval = 0;
  std::uint32_t startTime = 0;
  std::string apn;
  std::string gprsPassword;
  std::string gprsUser;
  float timeZone = 0.0f;
  std::string devicePassword;
  std::string authNumber1;
  std::string authNumber2;
  std::string authNumber3;
  // The thirteen check fields (selectInterval ... selectMonitorMode) as one set; the data
  // exchange moves each box on its own, in its place among the fields.
  SettingsGroupSet selected;
  std::string dnsName;
  std::uint32_t dnsPort = 0;

  const std::string& AppName() const { return appName; }

 private:
  // ExchangeLine
  void Write(std::span<const std::uint8_t> bytes) override { WritePort(bytes); }
  std::size_t Read(std::span<std::uint8_t> out) override { return ReadPort(out); }
  bool IsOpen() const override { return port.IsOpen(); }
  // ExchangeOutcomes
  void Answered(const Answer& answer) override;
  void ImeiReported(std::string_view imei) override;
  void GaveUp() override;
  // EchoSource
  EchoValues Echo() const override;

  // Writes the values back into the controls (the log pane untouched).
  void Refresh() { UpdateData(false); }

  void ShowMessage(std::string_view text, std::string_view detail = {});
  void EnableCommandButtons(bool enabled);
  // Reads the controls; when a field is refused inside a batch, the batch stops with
  // "Operation Fail!". True when the command may go on.
  bool ReadFieldsForCommand();
  // A command's own check failed: stop a running batch, log it when asked, then the message.
  void RefuseInput(std::string_view message, bool logFailInBatch);
  // Empties the pane outside a batch, logs the start line, writes the frame, begins the exchange.
  void SendCommand(const CommandFrame& frame, std::string startLine);
  // The port's device went away (an adapter pulled out): as Close Com, with the cause logged.
  void LoseLine();
  void SetAuthNumber(std::uint8_t slot, const std::string& number, std::string_view ordinal);
  // Writes these controls' fields into them; the others keep their text.
  void WriteControls(std::span<const ControlId> ids);

  WindowServices& window;
  SerialPort& port;
  std::string appName;
  ExchangeEngine engine{*this, *this, *this};
  ExchangePollDriver pollDriver{engine, *this};
  // A batch step held in a message box (a refused field's prompt, "Send Fail!") has not moved
  // batchStep on yet: a step begun meanwhile would send the same group again.
  bool batchStepHeld = false;
};

}  // namespace corvel
