// Slots as the system's USB serial adapters on Windows, from the registry's serial-device map
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM): a port's driver adds a value there when its port starts,
// the COM name as its data, and removes it when the port goes.
//
//   value added or removed ─► RegNotifyChangeKeyValue's event ─► QWinEventNotifier ─► armed again,
//   every value read ─► a new COM name: SetupAPI's place, onPlugged; one gone: onUnplugged
//
// It works with no adapter present at start (and with no map yet: the map's creation is awaited)
// and never polls. Ports SetupAPI places on a bus other than USB (the machine's own, Bluetooth)
// are left alone; a port it does not know at all (one that Wine maps) is taken. The slot is the
// port's place on the hub (its location path) when SetupAPI gives one, else its COM name.
#pragma once

#include <QObject>
#include <QWinEventNotifier>
#include <map>
#include <memory>
#include <string>

#include "station/slot_watch.h"

namespace corvel {

class SerialCommWatch final : public QObject, public SlotWatch {
  Q_OBJECT

 public:
  explicit SerialCommWatch(QObject* parent = nullptr);
  ~SerialCommWatch() override;

  bool Start(bool includePresent, std::string& error) override;

 private:
  // The keys and the event: <windows.h> stays out of this header, since its macros collide with
  // names elsewhere.
  struct Io;
  struct Port {
    std::string comName;
    std::string slot;  // empty: left alone
  };

  void Signalled();
  // Opens the map and asks for its next change; while the map does not exist, for the next
  // change of the key above it. False with the reason when neither can be watched.
  bool Arm(std::string& error);
  // The map's values (value name -> COM name) against the ports seen last: gone ones are
  // unplugged, new ones plugged when `announce`, else left alone.
  void Compare(const std::map<std::string, std::string>& now, bool announce);
  void Plug(Port& port);

  std::unique_ptr<Io> io;
  QWinEventNotifier changed{this};
  std::map<std::string, Port> ports;  // by value name
};

}  // namespace corvel
