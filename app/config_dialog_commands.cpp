// The commands behind the "Set" buttons and "Read Info": read the fields, check, log, send, and
// leave the exchange to the reply poll.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/config_dialog.h"
#include "app/log_pane.h"

namespace corvel {
namespace {

std::string Printf(const char* format, auto... args) {
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1));
}

// "%f": six decimals, and always a point whatever the C locale says.
std::string FixedSix(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                    std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

bool ConfigDialog::ReadFieldsForCommand() {
  if (UpdateData(true)) return true;
  // A refused field is never sent, and a batch does not go on past it.
  if (batchRunning) {
    StopBatch();
    AppendLog("Operation Fail!");
  }
  return false;
}

void ConfigDialog::RefuseInput(std::string_view message, bool logFailInBatch) {
  // Stop first: the batch timer keeps firing while the message box is open.
  if (batchRunning) {
    StopBatch();
    if (logFailInBatch) AppendLog("Operation Fail!");
  }
  ShowMessage(message);
}

void ConfigDialog::SendCommand(const CommandFrame& frame, std::string startLine) {
  ClearLogUnlessBatch(window, IDC_EDIT_LOG, batchRunning);
  AppendLog(std::move(startLine));
  if (!WritePort(frame.View())) return;
  BeginExchange(frame, frame.Code());
}

void ConfigDialog::OnSetDeviceId() {
  if (!ReadFieldsForCommand()) return;
  if (deviceId.size() < DEVICE_ID_LENGTH) {
    StopBatch();
    engine.Abandon();
    ShowMessage("Device ID Must Be 11 Bits!");
    return;
  }
  SendCommand(*EncodeDeviceId(deviceId), "Start Write Device ID :" + deviceId);
}

void ConfigDialog::OnSetAddrPort() {
  if (!ReadFieldsForCommand()) return;
  serverIp = window.GetAddress(IDC_IPADDR_SERVER);
  const std::string line =
      Printf("Start Wirte IP:%u.%u.%u.%uPort:%u ...", unsigned{serverIp[0]}, unsigned{serverIp[1]},
             unsigned{serverIp[2]}, unsigned{serverIp[3]}, serverPort);
  SendCommand(*EncodeServerAddr(serverIp, serverPort), line);
}

void ConfigDialog::OnSetDataInterval() {
  if (!ReadFieldsForCommand()) return;
  const std::string line =
      Printf("Set data interval: %u, start time:%u ...", dataInterval, startTime);
  SendCommand(*EncodeDataInterval(dataInterval, startTime), line);
}

void ConfigDialog::OnReadInfo() {
  if (!ReadFieldsForCommand()) return;
  SendCommand(*EncodeReadInfo(), "Start Read Device Info ...");
}

void ConfigDialog::OnSetApn() {
  if (!ReadFieldsForCommand()) return;
  if (apn.empty()) {
    RefuseInput("Must Be Input APN!", false);
    return;
  }
  const auto frame = EncodeApn(apn);
  if (!frame) {
    RefuseInput("APN Too Long!", true);
    return;
  }
  SendCommand(*frame, "Set GPRS APN ...");
}

void ConfigDialog::OnSetGprsLogin() {
  if (!ReadFieldsForCommand()) return;
  if (gprsUser.empty()) {
    RefuseInput("Must Be Input GPRS user name!", true);
    return;
  }
  if (gprsPassword.empty()) {
    RefuseInput("Must Be Input GPRS password!", true);
    return;
  }
  const auto frame = EncodeGprsLogin(gprsUser, gprsPassword);
  if (!frame) {
    RefuseInput("GPRS User Name and Password Too Long!", true);
    return;
  }
  SendCommand(*frame, "Set GPRS User Name and Password ...");
}

void ConfigDialog::OnSetProtocol() {
  // The selection is taken before the read: only the list index decides, typed text gives UDP.
  const bool tcp = window.ComboSelectedIndex(IDC_COMBO_PROTOCOL) == 0;
  if (!ReadFieldsForCommand()) return;
  SendCommand(*EncodeProtocol(tcp), std::string("Set ") + (tcp ? "TCP" : "UDP") + " Protocol ...");
}

void ConfigDialog::OnSetTimeZone() {
  if (!ReadFieldsForCommand()) return;
  SendCommand(*EncodeTimeZone(timeZone), "Set Time Zone " + FixedSix(timeZone) + " Hour ...");
}

void ConfigDialog::OnSetDevicePassword() {
  if (!ReadFieldsForCommand()) return;
  if (devicePassword.size() < DEVICE_PASSWORD_LENGTH) {
    RefuseInput("Device Password Must Be 6 Bits!", true);
    return;
  }
  SendCommand(*EncodeDevicePassword(devicePassword), "Set Device Password ...");
}

void ConfigDialog::SetAuthNumber(std::uint8_t slot, const std::string& number,
                                 std::string_view ordinal) {
  SendCommand(*EncodeAuthNumber(slot, number),
              "Set " + std::string(ordinal) + " Authorized Number...");
}

void ConfigDialog::OnSetAuthNumber1() {
  if (!ReadFieldsForCommand()) return;
  SetAuthNumber(0, authNumber1, "First");
}

void ConfigDialog::OnSetAuthNumber2() {
  if (!ReadFieldsForCommand()) return;
  SetAuthNumber(1, authNumber2, "Second");
}

void ConfigDialog::OnSetAuthNumber3() {
  if (!ReadFieldsForCommand()) return;
  SetAuthNumber(2, authNumber3, "Third");
}

void ConfigDialog::OnSetDns() {
  if (!ReadFieldsForCommand()) return;
  if (dnsName.empty()) {
    RefuseInput("Must Be Input DNS!", false);
    return;
  }
  // The frame carries two bytes: a larger port would reach the tracker as another port.
  if (dnsPort > PORT_NUMBER_MAX) {
    RefuseInput("DNS Port Must Be 0-65535!", true);
    return;
  }
  SendCommand(*EncodeDns(dnsName, dnsPort), "Set DNS and PORT ...");
}

void ConfigDialog::OnSetMonitorMode() {
  // Taken before the read; the byte values do not follow the list order.
  const int index = window.ComboSelectedIndex(IDC_COMBO_MONITOR_MODE);
  if (!ReadFieldsForCommand()) return;
  const MonitorMode mode = index == 0   ? MonitorMode::All
                           : index == 1 ? MonitorMode::Close
                                        : MonitorMode::Restrict;
  const char* word = index == 0 ? "All Monitor" : index == 1 ? "CLOSE Monitor" : "RESTRICT Monitor";
  SendCommand(*EncodeMonitorMode(mode), std::string("Set ") + word + " Mode ...");
}

}  // namespace corvel
