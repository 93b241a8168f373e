#include "framework/config_app.h"

#include "framework/system_port_items.h"

namespace corvel {

ConfigApp::ConfigApp(SerialPort& port, PortLister& portLister, std::string appName,
                     StartOptions options)
    : window(portLister), model(window, port, std::move(appName)), options(std::move(options)) {
  window.Attach(model);
}

// The model's destruction handling runs while both halves still exist.
ConfigApp::~ConfigApp() {
  window.Destroy();
}

void ConfigApp::Initialise() {
  window.Initialise();
  if (options.portName) {
    window.SetText(IDC_COMBO_PORT, *options.portName);
  } else if (const auto adapter = SoleUsbAdapter(window.SystemPorts().Ports())) {
    window.SystemPorts().Select(adapter->location);
  }
}

int ConfigApp::Run() {
  Initialise();
  const int result = window.exec();
  window.Destroy();
  return result;
}

}  // namespace corvel
