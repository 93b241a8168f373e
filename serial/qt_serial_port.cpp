#include "serial/qt_serial_port.h"

#include <QDeadlineTimer>
#include <optional>

#include "serial/port_identity.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace corvel {

namespace {

std::optional<QSerialPort::DataBits> ToQtDataBits(std::uint8_t bits) {
  switch (bits) {
    case 5:
      return QSerialPort::Data5;
    case 6:
      return QSerialPort::Data6;
    case 7:
      return QSerialPort::Data7;
    case 8:
      return QSerialPort::Data8;
    default:
      return std::nullopt;
  }
}

QSerialPort::Parity ToQtParity(Parity parity) {
  switch (parity) {
    case Parity::Odd:
      return QSerialPort::OddParity;
    case Parity::Even:
      return QSerialPort::EvenParity;
    case Parity::Mark:
      return QSerialPort::MarkParity;
    case Parity::Space:
      return QSerialPort::SpaceParity;
    case Parity::None:
      break;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQtStopBits(StopBits stopBits) {
  switch (stopBits) {
    case StopBits::OneAndHalf:
      return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
      return QSerialPort::TwoStop;
    case StopBits::One:
      break;
  }
  return QSerialPort::OneStop;
}

QSerialPort::FlowControl ToQtFlowControl(FlowControl flowControl) {
  switch (flowControl) {
    case FlowControl::Hardware:
      return QSerialPort::HardwareControl;
    case FlowControl::Software:
      return QSerialPort::SoftwareControl;
    case FlowControl::None:
      break;
  }
  return QSerialPort::NoFlowControl;
}

#ifdef Q_OS_UNIX
std::string NoPermissionDetail(const std::string& path) {
  std::string detail = "No permission to open " + path + ".";
  const passwd* user = ::getpwuid(::geteuid());
  struct stat status {};
  if (user != nullptr && ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IRGRP) != 0 &&
      (status.st_mode & S_IWGRP) != 0) {
    if (const group* owners = ::getgrgid(status.st_gid); owners != nullptr) {
      const std::string userName = user->pw_name;
      const std::string groupName = owners->gr_name;
      return detail + " The user " + userName + " is not in the group " + groupName +
             " that owns the device. Add the user to that group (sudo usermod -aG " + groupName +
             " " + userName + "), then log out and log in again.";
    }
  }
  return detail + " Ask the administrator for read and write access to the device.";
}
#endif

// Qt reports a port in use and a port the user may not open both as PermissionError; the
// device's own access rights tell them apart.
OpenResult DescribeOpenFailure(const QSerialPort& port, const std::string& device) {
#ifdef Q_OS_UNIX
  const std::string path = DevicePath(device);
  if (port.error() != QSerialPort::DeviceNotFoundError &&
      ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES) return {OpenError::NoPermission, NoPermissionDetail(path)};
    if (errno == ENOENT) return {OpenError::NoSuchDevice, "No such device: " + path + "."};
  }
#else
  const std::string& path = device;
#endif
  switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
      return {OpenError::NoSuchDevice, "No such device: " + path + "."};
    case QSerialPort::PermissionError:
      return {
          OpenError::InUse,
          path + " is in use by another program. Close that program, then open the port again."};
    default:
      return {OpenError::Other,
              "Cannot open " + path + ": " + port.errorString().toStdString() + "."};
  }
}

}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  connect(&port, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
  // Qt announces bytes from inside the waits of Write and Read too: queued, the announcement
  // reaches a front end from its event loop, never from inside one of its own calls.
  connect(&port, &QSerialPort::readyRead, this, &QtSerialPort::bytesArrived, Qt::QueuedConnection);
}

OpenResult QtSerialPort::Open(std::string_view name) {
  Close();
  const std::string device = PlatformPortName(name);
  port.setPortName(QString::fromStdString(device));
  if (port.open(QIODevice::ReadWrite)) return {};
  return DescribeOpenFailure(port, device);
}

bool QtSerialPort::IsOpen() const {
  return port.isOpen();
}

void QtSerialPort::SetInputQueueSize(std::size_t bytes) {
  port.setReadBufferSize(static_cast<qint64>(bytes));
}

void QtSerialPort::SetTimeouts(const PortTimeouts& newTimeouts) {
  timeouts = newTimeouts;
}

bool QtSerialPort::Configure(const LineSettings& settings) {
  const auto dataBits = ToQtDataBits(settings.dataBits);
  if (!port.isOpen() || !dataBits) return false;
  const auto flowControl = ToQtFlowControl(settings.flowControl);
  const bool accepted =
      port.setBaudRate(static_cast<qint32>(settings.baudRate)) && port.setDataBits(*dataBits) &&
      port.setParity(ToQtParity(settings.parity)) &&
      port.setStopBits(ToQtStopBits(settings.stopBits)) && port.setFlowControl(flowControl);
  // A pseudo-terminal has no modem lines and refuses DTR and RTS; the line itself still works.
  port.setDataTerminalReady(settings.dtrOn);
  if (flowControl != QSerialPort::HardwareControl) port.setRequestToSend(settings.rtsOn);
  return accepted;
}

void QtSerialPort::SetDtr(bool on) {
  if (port.isOpen()) port.setDataTerminalReady(on);
}

void QtSerialPort::Purge() {
  if (port.isOpen()) port.clear(QSerialPort::AllDirections);
}

bool QtSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!port.isOpen()) return false;
  port.clearError();
  const auto size = static_cast<qint64>(bytes.size());
  if (port.write(reinterpret_cast<const char*>(bytes.data()), size) != size) return false;

  // Qt hands the bytes to the system only from its event loop or a wait.
  const QDeadlineTimer deadline(timeouts.WriteTimeoutFor(bytes.size()));
  while (port.isOpen() && port.bytesToWrite() > 0) {
    if (!port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
  }
  // Closed here means the device went away while we waited.
  if (!port.isOpen()) return false;
  const auto error = port.error();
  return error == QSerialPort::NoError || error == QSerialPort::TimeoutError;
}

// Takes in what the system has queued for the port without blocking, so that a caller that has
// not run the event loop since the bytes arrived still sees them.
void QtSerialPort::PullQueuedBytes() {
  if (port.isOpen()) port.waitForReadyRead(0);
}

std::size_t QtSerialPort::BytesWaiting() {
  PullQueuedBytes();
  return port.isOpen() ? static_cast<std::size_t>(port.bytesAvailable()) : 0;
}

std::size_t QtSerialPort::Read(std::span<std::uint8_t> out) {
  // The poll asks BytesWaiting first and reads no more than it said: no second pump then.
  if (port.bytesAvailable() < static_cast<qint64>(out.size())) PullQueuedBytes();
  if (!port.isOpen() || out.empty()) return 0;
  const qint64 count =
      port.read(reinterpret_cast<char*>(out.data()), static_cast<qint64>(out.size()));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void QtSerialPort::Close() {
  if (port.isOpen()) port.close();
}

bool QtSerialPort::LineHungUp() {
#ifdef Q_OS_UNIX
  pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
  if (::poll(&line, 1, 0) < 0) return errno != EINTR;
  return (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
  return true;
#endif
}

// NoError comes with every setter and TimeoutError with every wait that finds nothing. A device
// that has gone away keeps reporting ReadError or ResourceError on every pass of the event loop;
// closing it on the first one stops that and makes the next write fail.
//
// Linux's terminal layer sometimes wakes a reader for input that a read (VMIN 0) then does not
// find: Qt takes the empty read for an error, with whatever errno an earlier call left. A line
// that has not hung up is still there, and the session goes on; Qt starts reading it again on
// the next read.
void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (!port.isOpen()) return;
  if (!LineHungUp()) {
    port.clearError();
    return;
  }
  Close();
  // Told from the event loop, like the bytes: the write or read that met the error only fails.
  QMetaObject::invokeMethod(this, &QtSerialPort::lineLost, Qt::QueuedConnection);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_qt_serial_port.cpp"
