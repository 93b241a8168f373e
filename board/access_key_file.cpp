#include "board/access_key_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>

namespace corvel {
namespace {

std::string Named(const QString& path, const std::string& what) {
  return "--access-key-file " + path.toStdString() + ": " + what;
}

// What Windows reports of a file's permissions says nothing of its ACL: the file is made in the
// user's own folders, whose ACL it inherits.
bool OthersMayRead([[maybe_unused]] const QFile& file) {
#ifdef _WIN32
  return false;
#else
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  return (file.permissions() & others) != 0;
#endif
}

std::optional<QByteArray> MakeKey(const QString& path, std::string& error) {
  std::array<quint32, ACCESS_KEY_BYTES / 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray key(reinterpret_cast<const char*>(words.data()), ACCESS_KEY_BYTES);
  QFile file(path);
  // Made with its final mode: never for a moment readable by others.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    error = Named(path, "cannot be made: " + file.errorString().toStdString());
    return std::nullopt;
  }
  if (file.write(key) != key.size() || !file.flush()) {
    error = Named(path, "cannot be written: " + file.errorString().toStdString());
    file.remove();
    return std::nullopt;
  }
  return key;
}

std::optional<QByteArray> ReadKey(const QString& path, std::string& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = Named(path, "cannot be read: " + file.errorString().toStdString());
    return std::nullopt;
  }
  if (OthersMayRead(file)) {
    error = Named(path, "others may read it: chmod 600 " + path.toStdString());
    return std::nullopt;
  }
  const QByteArray key = file.read(ACCESS_KEY_BYTES + 1);
  if (key.size() != ACCESS_KEY_BYTES) {
    error = Named(path, "holds " + std::to_string(key.size()) + " bytes, not " +
                            std::to_string(ACCESS_KEY_BYTES));
    return std::nullopt;
  }
  return key;
}

}  // namespace

std::optional<std::string> LoadOrMakeAccessKey(const QString& path, std::string& error) {
  std::optional<QByteArray> key =
      QFileInfo::exists(path) ? ReadKey(path, error) : MakeKey(path, error);
  // Another board made it first, between the look and the making: that one is the key.
  if (!key && QFileInfo::exists(path)) key = ReadKey(path, error);
  if (!key) return std::nullopt;
  return key->toHex().toStdString();
}

}  // namespace corvel
