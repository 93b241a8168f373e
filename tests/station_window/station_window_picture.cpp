// The station window with its slots in mixed states, for the README's picture
// (scripts/screenshot-station) and for looking at the wall on a given screen. No station runs:
// the slot states are the ones the station would report.
//
//   station-window-picture [SLOTS [naming | operator | labels]]
//       SLOTS tiles (default 8), the window maximised; "naming": Name the sockets... open over
//       it; "operator": Change operator...; "labels": Options > Labels...
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "station_window/labels_dialog.h"
#include "station_window/operator_dialog.h"
#include "station_window/socket_naming_dialog.h"
#include "station_window/station_icon.h"
#include "station_window/station_window.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t STEPS = 13;

SlotState Slot(int number, SlotPhase phase, int imeiSuffix) {
  SlotState state;
  state.slot = "hub-" + std::to_string(number);
  state.phase = phase;
  if (phase == SlotPhase::Empty) return state;
  state.port = "/dev/ttyUSB" + std::to_string(number - 1);
  state.stepCount = STEPS;
  // Later slots started later, so the log reads in time order.
  state.started = std::chrono::system_clock::now() - std::chrono::seconds(60 - number * 3);
  state.ms = 4100ms + std::chrono::milliseconds(number * 377);
  if (phase != SlotPhase::Waiting && imeiSuffix >= 0) {
    state.imei = "3569380356438" + std::to_string(10 + imeiSuffix);
    state.deviceId = "805719246" + std::to_string(10 + imeiSuffix);
  }
  return state;
}

std::vector<SlotState> MixedStates(int count) {
  std::vector<SlotState> states;
  for (int i = 1; i <= count; ++i) {
    SlotState state;
    switch (i % 8) {
      case 1:
        state = Slot(i, SlotPhase::Configured, i);
        state.stepsDone = STEPS;
        break;
      case 2: {
        state = Slot(i, SlotPhase::Running, i);
        state.step = "server_address";
        state.stepsDone = 3;
        break;
      }
      case 3:
        state = Slot(i, SlotPhase::Failed, i);
        state.stepsDone = 5;
        state.failedStep = "apn";
        state.reason = "no reply";
        break;
      case 4:
        state = Slot(i, SlotPhase::Empty, -1);
        break;
      case 5:
        state = Slot(i, SlotPhase::Skipped, i);
        state.stepsDone = 1;
        state.stepCount = 1;
        break;
      case 6:
        state = Slot(i, SlotPhase::Waiting, -1);
        break;
      case 7:
        state = Slot(i, SlotPhase::Configured, i);
        state.stepsDone = STEPS;
        break;
      default:
        state = Slot(i, SlotPhase::Running, i);
        state.step = "auth_number_2";
        state.stepsDone = 10;
        break;
    }
    states.push_back(state);
  }
  return states;
}

SessionRecord Finished(const SlotState& state, bool ok, bool skipped) {
  SessionRecord record;
  record.report.slot = state.slot;
  record.report.port = state.port;
  record.report.imei = state.imei;
  record.report.ok = ok;
  record.report.skipped = skipped;
  record.report.failedStep = state.failedStep;
  record.report.reason = state.reason;
  record.report.started = state.started;
  record.report.ms = state.ms;
  return record;
}

}  // namespace
}  // namespace corvel

int main(int argc, char** argv) {
  using namespace corvel;
  QApplication application(argc, argv);
  QApplication::setWindowIcon(StationIcon());
  const int count = argc > 1 ? std::atoi(argv[1]) : 8;
  std::size_t running = 0;
  StationWindow window(StationControls{
      [](const QString&) {
        return ProfileUse{{},
                          "device_id, server_ip, server_port, data_interval, start_time, apn, "
                          "gprs_user, gprs_password, time_zone, protocol, device_password, "
                          "auth_number_1, auth_number_2, auth_number_3, dns_name, dns_port",
                          "/home/operator/.local/share/corvel-config/history.sqlite",
                          "bench-1"};
      },
      [](bool) {},
      [&running] { return running; },
      [] {},
      [] {},
      [](const QString&) {},
      [](const LabelChoice&) { return std::nullopt; },
      // Too small for the label below 40 mm wide, as the maker would say.
      [](const LabelChoice& choice) -> std::optional<std::string> {
        if (choice.size.widthMm >= 40) return std::nullopt;
        return "the label does not fit " + LabelSizeText(choice.size) +
               " mm: it needs 40x20 at "
               "least";
      },
      [] {
        return std::vector<QString>{QStringLiteral("labels"), QStringLiteral("office")};
      },
      [](const SessionRecord&) {},
  });
  LabelChoice labels;
  labels.target = LabelChoice::Target::Printer;
  labels.printer = QStringLiteral("bench-labels");
  window.ShowLabelsInUse(labels);
  window.ChangeProfile(QStringLiteral("/home/operator/fleet-2027.ini"));
  window.ChangeOperator(QStringLiteral("Jane Doe"));
  window.SetLocked(true);
  for (const SlotState& state : MixedStates(count)) {
    window.ShowSlot(state);
    if (state.phase == SlotPhase::Configured) {
      const SessionRecord record = Finished(state, true, false);
      window.ShowFinished(record);
      // The printer ran out of labels before the last configured tracker's.
      window.ShowLabel(
          record, state.slot == "hub-7" ? "failed: the queue bench-labels is stopped" : "printed");
    }
    if (state.phase == SlotPhase::Failed) window.ShowFinished(Finished(state, false, false));
    if (state.phase == SlotPhase::Skipped) window.ShowFinished(Finished(state, true, true));
  }
  running = 3;
  window.confirmClose = [](std::size_t) { return true; };
  // A virtual X server has no window manager to maximise the window: it takes the screen itself.
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.show();
  // "naming": Station > Name the sockets... half-way through a hub.
  std::unique_ptr<SocketNamingDialog> naming;
  if (argc > 2 && std::string_view(argv[2]) == "naming") {
    window.SetLocked(false);
    SocketNames known;
    known.Add("1", "pci-0000:00:14.0-usb-0:1.1:1.0-port0");
    known.Add("2", "pci-0000:00:14.0-usb-0:1.2:1.0-port0");
    naming = std::make_unique<SocketNamingDialog>(
        known, QStringLiteral("/etc/corvel-config/sockets.ini"), &window);
    naming->Heard("pci-0000:00:14.0-usb-0:1.3:1.0-port0");
    naming->Heard("pci-0000:00:14.0-usb-0:1.1:1.0-port0");
    naming->Heard("pci-0000:00:14.0-usb-0:1.4:1.0-port0");
    naming->LabelEdit().setText(QStringLiteral("Spare/A"));
    QMetaObject::invokeMethod(&naming->LabelEdit(), "returnPressed");
    naming->open();
  }
  // "operator": Station > Change operator..., a name half typed.
  std::unique_ptr<OperatorDialog> asking;
  if (argc > 2 && std::string_view(argv[2]) == "operator") {
    window.SetLocked(false);
    asking = std::make_unique<OperatorDialog>(QStringLiteral("Jane Doe"), &window);
    asking->NameEdit().setText(QStringLiteral("Sam L"));
    asking->open();
  }
  // "labels": Options > Labels..., a size typed too small for the label.
  if (argc > 2 && std::string_view(argv[2]) == "labels") {
    window.SetLocked(false);
    window.OpenLabelsDialog()->SizeEdit().setText(QStringLiteral("30x20"));
  }
  return QApplication::exec();
}
