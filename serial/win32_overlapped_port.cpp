#include "serial/win32_overlapped_port.h"

#include <windows.h>

#include <algorithm>

#include "serial/win32_comm_settings.h"

namespace corvel {
namespace {

// An overlapped structure ready for the next call, its event kept.
void Rearm(OVERLAPPED& overlapped) {
  HANDLE event = overlapped.hEvent;
  overlapped = OVERLAPPED{};
  overlapped.hEvent = event;
}

// Waits for an overlapped call on `handle` to end; the call's result and count.
bool AwaitEnd(HANDLE handle, BOOL started, OVERLAPPED& overlapped, DWORD& count) {
  if (started == FALSE && GetLastError() != ERROR_IO_PENDING) return false;
  return GetOverlappedResult(handle, &overlapped, &count, TRUE) != FALSE;
}

}  // namespace

struct Win32OverlappedPort::Io {
  HANDLE handle = nullptr;  // null while closed
  OVERLAPPED oneByte{};     // the read that waits for the next byte; its event is watched
  OVERLAPPED queued{};      // the read of what is already queued
  OVERLAPPED write{};
  std::uint8_t byte = 0;
  bool reading = false;  // the one-byte read is under way or has ended unseen

  Io() {
    // Manual reset: the event stays set until the next call on its structure begins.
    for (OVERLAPPED* overlapped : {&oneByte, &queued, &write}) {
      overlapped->hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
  }
  ~Io() {
    for (OVERLAPPED* overlapped : {&oneByte, &queued, &write}) CloseHandle(overlapped->hEvent);
  }
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;
};

Win32OverlappedPort::Win32OverlappedPort(QObject* parent)
    : QObject(parent), io(std::make_unique<Io>()) {
  readEnded.setHandle(io->oneByte.hEvent);
  readEnded.setEnabled(false);
  connect(&readEnded, &QWinEventNotifier::activated, this, &Win32OverlappedPort::OnReadEnded);
}

Win32OverlappedPort::~Win32OverlappedPort() {
  Close();
}

OpenResult Win32OverlappedPort::Open(std::string_view name) {
  Close();
  OpenResult result;
  HANDLE opened = OpenCommHandle(name, true, result);
  if (opened == INVALID_HANDLE_VALUE) return result;
  io->handle = opened;
  lostLineError = 0;
  StartRead();
  readEnded.setEnabled(true);
  return result;
}

bool Win32OverlappedPort::IsOpen() const {
  return io->handle != nullptr;
}

void Win32OverlappedPort::SetInputQueueSize(std::size_t bytes) {
  if (!IsOpen()) return;
  // The driver may drop a read under way when its queues change.
  StopRead();
  SetCommQueues(io->handle, bytes);
  StartRead();
}

void Win32OverlappedPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (IsOpen()) SetCommTimeoutsFor(io->handle, timeouts);
}

bool Win32OverlappedPort::Configure(const LineSettings& settings) {
  return IsOpen() && ConfigureComm(io->handle, settings);
}

void Win32OverlappedPort::SetDtr(bool on) {
  if (IsOpen()) SetCommDtr(io->handle, on);
}

void Win32OverlappedPort::Purge() {
  if (!IsOpen()) return;
  // The purge would end the one-byte read as aborted, which otherwise means a device gone.
  StopRead();
  PurgeCommBoth(io->handle);
  received.clear();
  StartRead();
}

bool Win32OverlappedPort::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return false;
  Rearm(io->write);
  DWORD written = 0;
  // The count written is not compared: a write cut short by its time-out is retransmitted by
  // the exchange like a lost frame.
  const BOOL started =
      WriteFile(io->handle, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &io->write);
  if (AwaitEnd(io->handle, started, io->write, written)) return true;
  const DWORD error = GetLastError();
  if (MeansDeviceGone(error)) LoseLine(error);
  return false;
}

std::size_t Win32OverlappedPort::BytesWaiting() {
  Collect();
  return received.size();
}

std::size_t Win32OverlappedPort::Read(std::span<std::uint8_t> out) {
  if (received.size() < out.size()) Collect();
  const std::size_t count = std::min(out.size(), received.size());
  std::copy_n(received.begin(), count, out.begin());
  received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

void Win32OverlappedPort::Close() {
  if (!IsOpen()) return;
  readEnded.setEnabled(false);
  StopRead();
  CloseHandle(io->handle);
  io->handle = nullptr;
  received.clear();
}

void Win32OverlappedPort::OnReadEnded() {
  Collect();
  if (!received.empty()) emit bytesArrived();
}

void Win32OverlappedPort::Collect() {
  if (!IsOpen()) return;
  if (io->reading) {
    if (!HasOverlappedIoCompleted(&io->oneByte)) return;
    io->reading = false;
    DWORD count = 0;
    if (GetOverlappedResult(io->handle, &io->oneByte, &count, FALSE) != FALSE && count == 1) {
      received.push_back(io->byte);
    }
    // Ended empty: the read time-out ran out on an idle line (Windows ends it with no byte, Wine
    // with ERROR_TIMEOUT). Ended failed: a line error (with the driver's abort-on-error) or a
    // device gone; ClearCommError, below, tells them apart and clears the first.
  }
  TakeQueued();
  StartRead();
}

void Win32OverlappedPort::TakeQueued() {
  if (!IsOpen()) return;
  DWORD errors = 0;
  COMSTAT status{};
  // Also clears the line's error flags, which nothing else looks at.
  if (ClearCommError(io->handle, &errors, &status) == FALSE) {
    if (const DWORD error = GetLastError(); MeansDeviceGone(error)) LoseLine(error);
    return;
  }
  if (status.cbInQue == 0) return;
  const std::size_t before = received.size();
  received.resize(before + status.cbInQue);
  Rearm(io->queued);
  DWORD read = 0;
  // The bytes are queued: the read ends at once.
  const BOOL started =
      ReadFile(io->handle, received.data() + before, status.cbInQue, nullptr, &io->queued);
  const bool ok = AwaitEnd(io->handle, started, io->queued, read);
  const DWORD error = ok ? 0 : GetLastError();
  received.resize(before + (ok ? read : 0));
  if (!ok && MeansDeviceGone(error)) LoseLine(error);
}

void Win32OverlappedPort::StartRead() {
  if (!IsOpen() || io->reading) return;
  Rearm(io->oneByte);
  // Ended at once or under way, its event is set when it ends, and Collect takes it from there.
  if (ReadFile(io->handle, &io->byte, 1, nullptr, &io->oneByte) != FALSE ||
      GetLastError() == ERROR_IO_PENDING) {
    io->reading = true;
    return;
  }
  const DWORD error = GetLastError();
  if (MeansDeviceGone(error)) LoseLine(error);
}

void Win32OverlappedPort::StopRead() {
  if (!io->reading) return;
  io->reading = false;
  CancelIoEx(io->handle, &io->oneByte);
  DWORD count = 0;
  if (GetOverlappedResult(io->handle, &io->oneByte, &count, TRUE) != FALSE && count == 1) {
    received.push_back(io->byte);
  }
}

void Win32OverlappedPort::LoseLine(unsigned long error) {
  lostLineError = error;
  Close();
  // Told from the event loop: the call that met the loss only fails.
  QMetaObject::invokeMethod(this, &Win32OverlappedPort::lineLost, Qt::QueuedConnection);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own.
#include "moc_win32_overlapped_port.cpp"
