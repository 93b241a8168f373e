#include "history/history_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>
#include <array>

#include "history/history_files.h"

namespace corvel {
namespace {

// A fresh key, made so that a second process making it at the same moment either wins or reads
// the whole key of the first, never half of it.
bool MakeKey(const QString& path, std::string& error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    error = "cannot make the folder of the history key " + path.toStdString();
    return false;
  }
  std::array<quint32, HISTORY_KEY_BYTES / 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray key(reinterpret_cast<const char*>(words.data()), HISTORY_KEY_BYTES);
  if (!PlaceNewFile(path, key)) {
    error = "cannot make the history key " + path.toStdString();
    return false;
  }
  return true;
}

// Opens the key for reading. On Windows a key another process has only just moved into place
// can still be held for that move for a moment, and an open then fails as a sharing violation:
// tried again for up to half a second before its reason is told.
bool OpenKey(QFile& file) {
  constexpr int TRIES = 50;
  for (int tried = 1;; ++tried) {
    if (file.open(QIODevice::ReadOnly)) return true;
    if (tried == TRIES || !file.exists()) return false;
    QThread::msleep(10);
  }
}

}  // namespace

std::optional<QByteArray> LoadHistoryKey(const QString& path, std::string& error) {
  if (!QFileInfo::exists(path) && !MakeKey(path, error)) return std::nullopt;
  return ReadHistoryKey(path, error);
}

std::optional<QByteArray> ReadHistoryKey(const QString& path, std::string& error) {
  if (!QFileInfo::exists(path)) {
    error = "there is no history key at " + path.toStdString();
    return std::nullopt;
  }
  QFile file(path);
  if (!OpenKey(file)) {
    error = "cannot read the history key " + path.toStdString() + ": " +
            file.errorString().toStdString();
    return std::nullopt;
  }
  QByteArray key = file.read(HISTORY_KEY_BYTES + 1);
  if (key.size() != HISTORY_KEY_BYTES) {
    error = "the history key " + path.toStdString() + " is not 32 bytes: not a key made by " +
            "corvel-provision";
    return std::nullopt;
  }
  return key;
}

std::string FrameFingerprint(const QByteArray& key, std::span<const CommandFrame> frames) {
  QMessageAuthenticationCode code(QCryptographicHash::Sha256, key);
  for (const CommandFrame& frame : frames) {
    const char length = static_cast<char>(frame.length);
    code.addData(&length, 1);
    code.addData(reinterpret_cast<const char*>(frame.bytes.data()), frame.length);
  }
  return code.result().toHex().toStdString();
}

}  // namespace corvel
