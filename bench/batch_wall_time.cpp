// Wall time of a batch of all twelve visible groups through the real window, a real serial port
// and tracker-sim answering at once, beside the floor that the 50 ms batch timer and the 100 ms
// poll timer allow. The floor is the same batch run on virtual time with the same timer phase
// and replies that arrive instantly.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "framework/config_app.h"
#include "serial/qt_port_list.h"
#include "serial/qt_serial_port.h"
#include "tests/support/headless_window.h"
#include "tests/support/memory_port.h"
#include "tests/support/tracker_line.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel {
namespace {

constexpr std::array<ControlId, 12> VISIBLE_GROUPS = {
    IDC_CHK_DEVICE_ID,  IDC_CHK_ADDR_PORT, IDC_CHK_INTERVAL, IDC_CHK_APN,
    IDC_CHK_GPRS_LOGIN, IDC_CHK_TIMEZONE,  IDC_CHK_PROTOCOL, IDC_CHK_PASSWORD,
    IDC_CHK_AUTH1,      IDC_CHK_AUTH2,     IDC_CHK_AUTH3,    IDC_CHK_DNS};

void FillIn(WindowServices& window) {
  window.SetText(IDC_EDIT_GPRS_USER, "user");
  window.SetText(IDC_EDIT_GPRS_PASS, "pass");
  window.SetText(IDC_EDIT_DNS, "dns.example");
  for (ControlId check : VISIBLE_GROUPS) window.SetChecked(check, true);
}

// The batch on virtual time: the poll timer started at 0, the click `phase` later, and every
// reply queued the moment its command is written.
std::chrono::milliseconds Floor(std::chrono::milliseconds phase) {
  testing::HeadlessWindow window;
  testing::MemoryPort port;
  ConfigDialog dialog(window, port, "corvel-config");
  sim::TrackerDevice tracker;
  testing::ConnectTracker(port, tracker, window);
  window.SetTimerSink([&](TimerId id) { dialog.OnTimer(id); });
  dialog.OnInitDialog();
  dialog.OnOpenCom();
  FillIn(window);
  window.Advance(phase);
  const auto start = window.Now();
  dialog.OnClicked(IDC_BTN_SET_ALL);
  while (dialog.batchRunning) window.Advance(std::chrono::milliseconds(1));
  return window.Now() - start;
}

int Run() {
  testing::TrackerSimProcess sim({"--quiet"});
  if (!sim.Started()) return 2;
  std::printf("%-6s %10s %10s %8s\n", "run", "wall ms", "floor ms", "ratio");
  double worst = 0;
  for (int run = 1; run <= 5; ++run) {
    QtSerialPort port;
    QtPortLister portLister;
    ConfigApp app(port, portLister, "corvel-config", StartOptions{.portName = sim.PortPath()});
    QElapsedTimer sinceInit;
    sinceInit.start();
    app.Initialise();
    app.Window().show();
    app.Model().OnClicked(IDC_BTN_OPEN_COM);
    FillIn(app.Window());
    QTest::qWait(230 + 170 * run);  // a different timer phase each run

    const auto phase = std::chrono::milliseconds(sinceInit.elapsed() % 100);
    QElapsedTimer wall;
    qint64 finishedNs = -1;
    // The moment the last line lands, not the moment a wait loop notices it.
    auto* pane = qobject_cast<QPlainTextEdit*>(app.Window().Control(IDC_EDIT_LOG));
    QObject::connect(pane, &QPlainTextEdit::textChanged, pane, [&] {
      if (finishedNs < 0 && pane->toPlainText().endsWith("All Selected Set OK.")) {
        finishedNs = wall.nsecsElapsed();
      }
    });
    wall.start();
    app.Model().OnClicked(IDC_BTN_SET_ALL);
    if (!QTest::qWaitFor([&] { return !app.Model().batchRunning; }, 10000)) {
      std::printf("run %d: the batch did not end\n", run);
      return 1;
    }
    const double wallMs = static_cast<double>(finishedNs) / 1e6;
    const auto log = app.Window().GetText(IDC_EDIT_LOG);
    if (log.find("All Selected Set OK.") == std::string::npos) {
      std::printf("run %d did not finish: %s\n", run, log.c_str());
      return 1;
    }
    const double floorMs = static_cast<double>(Floor(phase).count());
    worst = std::max(worst, wallMs / floorMs);
    std::printf("%-6d %10.0f %10.0f %8.3f\n", run, wallMs, floorMs, wallMs / floorMs);
    app.Window().Destroy();
  }
  std::printf("worst ratio %.3f (target: within 1.10)\n", worst);
  return 0;
}

}  // namespace
}  // namespace corvel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return corvel::Run();
}
