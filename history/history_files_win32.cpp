#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

#include "history/history_files.h"

namespace corvel {
namespace {

HANDLE Native(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::wstring WidePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

// The whole file, however long it grows: the lock's range is every byte there may ever be.
constexpr DWORD WHOLE_FILE = MAXDWORD;

bool WriteAll(HANDLE file, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 20));
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

LockedFile::LockedFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Shared opening, so that other processes reach the lock and wait there rather than fail to
  // open the file; the handle is not inherited by the processes this one starts.
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, WHOLE_FILE, WHOLE_FILE, &whole)) {
    ::CloseHandle(file);
    return;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
}

LockedFile::~LockedFile() {
  if (!Ok()) return;
  OVERLAPPED whole{};
  ::UnlockFileEx(Native(handle), 0, WHOLE_FILE, WHOLE_FILE, &whole);
  ::CloseHandle(Native(handle));
}

QByteArray LockedFile::ReadFrom(std::int64_t from) const {
  QByteArray all;
  LARGE_INTEGER start{};
  start.QuadPart = from;
  if (!::SetFilePointerEx(Native(handle), start, nullptr, FILE_BEGIN)) return all;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(Native(handle), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    all.append(buffer, got);
  }
  return all;
}

std::int64_t LockedFile::Size() const {
  LARGE_INTEGER size{};
  return ::GetFileSizeEx(Native(handle), &size) ? size.QuadPart : 0;
}

bool LockedFile::EndsMidLine() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Native(handle), &size) || size.QuadPart == 0) return false;
  LARGE_INTEGER last{};
  last.QuadPart = size.QuadPart - 1;
  char byte = '\n';
  DWORD got = 0;
  return ::SetFilePointerEx(Native(handle), last, nullptr, FILE_BEGIN) &&
         ::ReadFile(Native(handle), &byte, 1, &got, nullptr) && got == 1 && byte != '\n';
}

bool LockedFile::Write(const QByteArray& bytes) const {
  // Nobody else writes while the lock is held: the end found here is where the bytes go.
  LARGE_INTEGER none{};
  return ::SetFilePointerEx(Native(handle), none, nullptr, FILE_END) &&
         WriteAll(Native(handle), bytes);
}

bool LockedFile::Sync() const {
  return ::FlushFileBuffers(Native(handle)) != 0;
}

void LockedFile::Empty() const {
  LARGE_INTEGER start{};
  if (::SetFilePointerEx(Native(handle), start, nullptr, FILE_BEGIN)) {
    ::SetEndOfFile(Native(handle));
  }
}

std::string LastFileError() {
  return qt_error_string(static_cast<int>(::GetLastError())).toStdString();
}

void MakePrivateFile(const QString& path) {
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

// Moved without MOVEFILE_REPLACE_EXISTING: the move fails when `path` exists, where a
// replacing one would swap the key under a process that has read it already.
bool PlaceNewFile(const QString& path, const QByteArray& bytes) {
  const std::wstring target = WidePath(path);
  const std::wstring temporary = WidePath(
      path + QStringLiteral(".new-%1-%2")
                 .arg(::GetCurrentProcessId())
                 .arg(qulonglong{QRandomGenerator::global()->generate()}, 8, 16, QLatin1Char('0')));
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, bytes) && ::FlushFileBuffers(file);
  ::CloseHandle(file);
  bool placed = false;
  if (written) {
    placed = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!placed) {
      const DWORD why = ::GetLastError();
      placed = why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS;
    }
  }
  ::DeleteFileW(temporary.c_str());  // gone already when it was moved
  return placed;
}

}  // namespace corvel
