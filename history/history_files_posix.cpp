/*
 * Keeps the journal's file open under an exclusive flock and makes small files that must appear
 * once and whole. The constructor leaves the descriptor in `handle` only when both open and lock
 * worked, so callers ask Ok() before the other methods, which use it unchecked. Reads carry their
 * own offsets and writes go to the end through O_APPEND, so no method depends on a file position
 * left by another.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "history/history_files.h"

namespace corvel {
namespace {

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

}  // namespace

LockedFile::LockedFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // flock belongs to this open of the file, not to the process, so a second LockedFile in the same
  // process waits as well.
  if (::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    return;
  }
  handle = fd;
}

LockedFile::~LockedFile() {
  if (Ok()) ::close(Fd(handle));  // releases the lock
}

QByteArray LockedFile::ReadFrom(std::int64_t from) const {
  QByteArray all;
  char buffer[65536];
  off_t offset = static_cast<off_t>(from);
  for (;;) {
    // A 100000-byte file read from 0 typically comes as 65536 bytes, then 34464, then 0, which
    // ends the loop; an error ends it too, returning what was read so far.
    const ssize_t got = ::pread(Fd(handle), buffer, sizeof buffer, offset);
    if (got <= 0) break;
    all.append(buffer, got);
    offset += got;
  }
  return all;
}

std::int64_t LockedFile::Size() const {
  struct stat status {};
  return ::fstat(Fd(handle), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

bool LockedFile::EndsMidLine() const {
  struct stat status {};
  // An empty file has no torn line, so the first entry gets no line feed before it.
  if (::fstat(Fd(handle), &status) != 0 || status.st_size == 0) return false;
  char last = '\n';
  return ::pread(Fd(handle), &last, 1, status.st_size - 1) == 1 && last != '\n';
}

bool LockedFile::Write(const QByteArray& bytes) const {
  const char* data = bytes.constData();
  std::size_t left = static_cast<std::size_t>(bytes.size());
  while (left > 0) {
    // write() may take fewer bytes than asked, so the rest is offered again.
    const ssize_t written = ::write(Fd(handle), data, left);
    if (written <= 0) return false;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

bool LockedFile::Sync() const {
  return ::fsync(Fd(handle)) == 0;
}

void LockedFile::Empty() const {
  [[maybe_unused]] const int emptied = ::ftruncate(Fd(handle), 0);
}

std::string LastFileError() {
  return std::strerror(errno);
}

void MakePrivateFile(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// Linked, not renamed: link() fails when `path` exists, where rename() would replace it.
bool PlaceNewFile(const QString& path, const QByteArray& bytes) {
  const QByteArray temporary = QFile::encodeName(
      path + QStringLiteral(".new-%1-%2")
                 .arg(::getpid())
                 .arg(qulonglong{QRandomGenerator::global()->generate()}, 8, 16, QLatin1Char('0')));
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* data = bytes.constData();
  std::size_t left = static_cast<std::size_t>(bytes.size());
  bool written = true;
  while (written && left > 0) {
    const ssize_t chunk = ::write(fd, data, left);
    written = chunk > 0;
    if (written) {
      data += chunk;
      left -= static_cast<std::size_t>(chunk);
    }
  }
  // Synced before the link, so `path` never names content that is not yet on disk.
  written = written && ::fsync(fd) == 0;
  ::close(fd);
  // errno counts only when link() itself failed; EEXIST means another's file stands there, which
  // is success too.
  const bool placed =
      written && (::link(temporary.constData(), QFile::encodeName(path)) == 0 || errno == EEXIST);
  ::unlink(temporary.constData());
  return placed;
}

}  // namespace corvel
