#include "framework/config_app.h"

namespace corvel {

ConfigApp::ConfigApp(SerialPort& port, std::string appName, StartOptions options)
    : model_(window_, port, std::move(appName)), options_(std::move(options)) {
  window_.Attach(model_);
}

// The model's destruction handling runs while both halves still exist.
ConfigApp::~ConfigApp() {
  window_.Destroy();
}

void ConfigApp::Initialise() {
  window_.Initialise();
  if (options_.portName) window_.SetText(IDC_COMBO_PORT, *options_.portName);
}

int ConfigApp::Run() {
  Initialise();
  const int result = window_.exec();
  window_.Destroy();
  return result;
}

}  // namespace corvel
