/*
 * Moves socket names between the disk and the parser. Reading returns the raw text beside the
 * parsed names, and writing takes that text back as `before` and puts the new pairs after it. The
 * file is not read again before the write, so `before` has to be its current content.
 */
#include "station/socket_names_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "profile/small_file.h"

namespace corvel {
namespace {

// Far more than a bench's sockets ever take.
constexpr qint64 SOCKET_NAMES_FILE_MAX = 1024 * 1024;

}  // namespace

SocketNamesFile ReadSocketNamesFile(const QString& path, bool missingIsEmpty) {
  SocketNamesFile file;
  // The default result has an empty error, so its Ok() is true with no names.
  if (missingIsEmpty && !QFileInfo::exists(path)) return file;
  const SmallFile read = ReadSmallFile(path, SOCKET_NAMES_FILE_MAX, "a socket names file");
  if (!read.Ok()) {
    file.read.error = read.error;
    return file;
  }
  file.text.assign(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size()));
  file.read = ParseSocketNames(path.toStdString(), file.text);
  return file;
}

bool WriteSocketNamesFile(const QString& path, std::string_view before,
                          const std::vector<SocketName>& added, std::string& error) {
  const std::string text = WithSocketsAdded(before, added);
  const bool fresh = !QFileInfo::exists(path);
  QSaveFile file(path);
  // The order matters: a new file gets its permissions before any content, and commit, which
  // replaces the old file, runs only once every byte was taken. If a step fails, the old file
  // stays as it was.
  const bool written =
      file.open(QIODevice::WriteOnly) &&
      (!fresh || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
      file.write(text.data(), static_cast<qint64>(text.size())) ==
          static_cast<qint64>(text.size()) &&
      file.commit();
  if (!written) {
    error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace corvel
