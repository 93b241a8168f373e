// Opening, configuring and closing the port, and the two ways bytes move on the line.
#include <algorithm>

#include "app/config_dialog.h"
#include "app/data_exchange.h"

namespace corvel {

void ConfigDialog::OnOpenCom() {
  // A list item when one is selected, otherwise the name the operator typed (a USB adapter, a
  // pseudo-terminal).
  const std::string name = window.ComboSelectedIndex(IDC_COMBO_PORT) != NO_SELECTION
                               ? window.ComboSelectedText(IDC_COMBO_PORT)
                               : std::string(TrimBlanks(window.GetText(IDC_COMBO_PORT)));
  if (portHandle != nullptr) ClosePort();

  const OpenResult opened = name.empty()
                                ? OpenResult{OpenError::NoSuchDevice, "No port name was given."}
                                : port.Open(name);
  if (!opened.Ok()) {
    ShowMessage("Open COM Fail!", opened.detail);
    return;
  }
  portHandle = &port;
  port.SetInputQueueSize(PORT_QUEUE_SIZE);
  port.Purge();
  port.SetTimeouts(PortTimeouts{});
  if (!ConfigurePort()) {
    // The port stays open; the next Open Com or the window's end releases it.
    ShowMessage("Connect COM Fail!");
    return;
  }
  port.SetDtr(true);

  window.Enable(IDC_BTN_OPEN_COM, false);
  window.Enable(IDC_BTN_CLOSE_COM, true);
  EnableCommandButtons(true);
}

void ConfigDialog::OnCloseCom() {
  window.Enable(IDC_BTN_OPEN_COM, true);
  window.Enable(IDC_BTN_CLOSE_COM, false);
  if (portHandle != nullptr) portHandle->Close();
  portHandle = nullptr;
  EnableCommandButtons(false);
  if (batchRunning) StopBatch();
  Exchange().awaitingReply = false;
}

bool ConfigDialog::ConfigurePort() {
  if (portHandle == nullptr) return false;
  return portHandle->Configure(LineSettings{});
}

void ConfigDialog::ClosePort() {
  if (portHandle == nullptr) return;
  portHandle->SetDtr(false);
  portHandle->Purge();
  portHandle->Close();
  portHandle = nullptr;
}

void ConfigDialog::WritePort(std::span<const std::uint8_t> bytes) {
  const bool written = portHandle != nullptr && portHandle->Write(bytes);
  if (!written) ShowMessage("Send Fail!");
}

std::size_t ConfigDialog::ReadPort(std::span<std::uint8_t> out) {
  if (portHandle == nullptr) return 0;
  const std::size_t count = std::min(out.size(), portHandle->BytesWaiting());
  if (count == 0) return 0;
  return portHandle->Read(out.first(count));
}

}  // namespace corvel
