#include "framework/config_app.h"

namespace corvel {

ConfigApp::ConfigApp(SerialPort& port, std::string appName, StartOptions options)
    : model(window, port, std::move(appName)), options(std::move(options)) {
  window.Attach(model);
}

// The model's destruction handling runs while both halves still exist.
ConfigApp::~ConfigApp() {
  window.Destroy();
}

void ConfigApp::Initialise() {
  window.Initialise();
  if (options.portName) window.SetText(IDC_COMBO_PORT, *options.portName);
}

int ConfigApp::Run() {
  Initialise();
  const int result = window.exec();
  window.Destroy();
  return result;
}

}  // namespace corvel
