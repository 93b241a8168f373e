// The serial ports the system reports, for the window's port box and the provisioning command's
// listing. No toolkit here: a backend asks the system (QtPortLister on Linux, Win32PortLister on
// Windows) and tests fill a lister of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvel {

// Members have initialisers, so a port is written with only the fields it has.
struct SystemPort {
  // What SerialPort::Open takes: /dev/ttyUSB0, \\.\COM3.
  std::string location{};
  // The system's short name: ttyUSB0, COM3.
  std::string name{};
  // As the driver or the device reports them (UTF-8); any of them may be empty.
  std::string description{};
  std::string manufacturer{};
  std::string serialNumber{};
  // USB reports both; a legacy port reports neither.
  std::optional<std::uint16_t> vendorId{};
  std::optional<std::uint16_t> productId{};

  // A USB serial adapter, the way a tracker is attached: the port has a vendor id, or its device
  // name is one the Linux USB serial drivers give (ttyUSB*, ttyACM*), which holds even where the
  // system has no device database to report ids from (a container, a minimal install). Legacy
  // ports (ttyS*, COM1), on-board UARTs (ttyAMA*) and Bluetooth (rfcomm*) are not.
  bool IsUsbAdapter() const;
};

class PortLister {
 public:
  virtual ~PortLister() = default;
  // The ports present now: every call asks again, so a device plugged in or pulled out since the
  // last call shows.
  virtual std::vector<SystemPort> List() = 0;
};

// The USB serial adapter when `ports` holds exactly one; none when it holds none or several,
// since then there is no telling which one the operator means.
std::optional<SystemPort> SoleUsbAdapter(std::span<const SystemPort> ports);

}  // namespace corvel
