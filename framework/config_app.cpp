#include "framework/config_app.h"

#include <QTimer>

#include "framework/after_first_paint.h"
#include "framework/system_port_items.h"
#include "profile/profile_file.h"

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
  if (options.portName) window.SetText(IDC_COMBO_PORT, *options.portName);
  if (options.profilePath) LoadStartProfile(*options.profilePath);
}

void ConfigApp::ListSystemPorts() {
  window.SystemPorts().Refresh();
  if (options.portName) return;
  if (const auto adapter = SoleUsbAdapter(window.SystemPorts().Ports())) {
    window.SystemPorts().Select(adapter->location);
  }
}

void ConfigApp::LoadStartProfile(const QString& path) {
  ProfileResult read = ReadProfile(path);
  if (read.Ok()) {
    model.LoadSettings(read);
    return;
  }
  // The window is not shown yet: the refusal waits for the event loop, which runs once it is.
  QTimer::singleShot(0, &window, [this, read = std::move(read)] { model.LoadSettings(read); });
}

int ConfigApp::Run() {
  Initialise();
  // Asking the system for its ports takes some 15 ms (udev): the window is painted first.
  RunAfterFirstPaint(window, [this] { ListSystemPorts(); });
  const int result = window.exec();
  window.Destroy();
  return result;
}

}  // namespace corvel
