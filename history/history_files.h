// The history's files as the platform keeps them: the journal's file, open and exclusively
// locked for as long as a LockedFile lives, and the small files made once (the key, an empty
// SQLite history) readable by their owner alone. POSIX: flock, fsync, link, mode 600. Windows:
// LockFileEx, FlushFileBuffers, MoveFileExW; no ACL of their own, the files take the inherited
// permissions of the folder they are made in (the user profile's: the user, SYSTEM,
// Administrators).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

namespace corvel {

class LockedFile {
 public:
  // Opens `path` for reading and appending (made with its folder when there is none) and waits
  // for the exclusive lock; a second LockedFile on the same file, in this process or another,
  // waits until this one is gone.
  explicit LockedFile(const QString& path);
  ~LockedFile();  // releases the lock
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool Ok() const { return handle != INVALID; }
  QByteArray ReadAll() const { return ReadFrom(0); }
  // The bytes from `offset` to the end.
  QByteArray ReadFrom(std::int64_t offset) const;
  std::int64_t Size() const;
  // The file's last byte is not a line feed.
  bool EndsMidLine() const;
  // Appends `bytes` at the end of the file.
  bool Write(const QByteArray& bytes) const;
  // On disk before it returns.
  bool Sync() const;
  void Empty() const;

 private:
  static constexpr std::intptr_t INVALID = -1;  // a closed descriptor, INVALID_HANDLE_VALUE
  std::intptr_t handle = INVALID;
};

// The system's words for why the last call on a history file failed.
std::string LastFileError();

// Makes `path` empty and readable by its owner alone, unless there is a file there already.
void MakePrivateFile(const QString& path);

// Writes `bytes` under a temporary name beside `path`, on disk, then puts it at `path` unless a
// file is there already: whoever comes second finds the whole file of the first, never half of
// it. True when `path` holds a file afterwards (this one or the first's).
bool PlaceNewFile(const QString& path, const QByteArray& bytes);

}  // namespace corvel
