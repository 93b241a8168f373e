// Opening, configuring and closing the port, and the two ways bytes move on the line.
#include <algorithm>

#include "app/config_dialog.h"
#include "app/data_exchange.h"
#include "serial/line_setup.h"

namespace corvel {

void ConfigDialog::OnOpenCom() {
  // A list item when one is selected, otherwise the name the operator typed (a USB adapter, a
  // pseudo-terminal).
  const std::string name = window.ComboSelectedIndex(IDC_COMBO_PORT) != NO_SELECTION
                               ? window.ComboSelectedText(IDC_COMBO_PORT)
                               : std::string(TrimBlanks(window.GetText(IDC_COMBO_PORT)));
  if (PortHandle() != nullptr) ClosePort();

  const OpenResult opened = name.empty()
                                ? OpenResult{OpenError::NoSuchDevice, "No port name was given."}
                                : port.Open(name);
  if (!opened.Ok()) {
    ShowMessage("Open COM Fail!", opened.detail);
    return;
  }
  if (!PrepareLine(port)) {
    // The port stays open; the next Open Com or the window's end releases it.
    ShowMessage("Connect COM Fail!");
    return;
  }

  window.Enable(IDC_BTN_OPEN_COM, false);
  window.Enable(IDC_BTN_CLOSE_COM, true);
  EnableCommandButtons(true);
}

void ConfigDialog::OnCloseCom() {
  window.Enable(IDC_BTN_OPEN_COM, true);
  window.Enable(IDC_BTN_CLOSE_COM, false);
  port.Close();
  EnableCommandButtons(false);
  if (batchRunning) StopBatch();
  engine.Abandon();
}

void ConfigDialog::ClosePort() {
  ReleaseLine(port);
}

bool ConfigDialog::WritePort(std::span<const std::uint8_t> bytes) {
  const WriteOutcome outcome = WriteToLine(port, bytes);
  if (outcome == WriteOutcome::Written) return true;
  if (outcome == WriteOutcome::LineGone) LoseLine();
  ShowMessage("Send Fail!");
  return outcome != WriteOutcome::LineGone;
}

void ConfigDialog::LoseLine() {
  AppendLog("COM port lost: its device is gone.");
  AppendLog(std::string(GIVE_UP_LINE));
  // Close Com ends the exchange and a running batch, and shows the port closed.
  OnCloseCom();
}

std::size_t ConfigDialog::ReadPort(std::span<std::uint8_t> out) {
  if (!port.IsOpen()) return 0;
  const std::size_t count = std::min(out.size(), port.BytesWaiting());
  if (count == 0) return 0;
  return port.Read(out.first(count));
}

}  // namespace corvel
