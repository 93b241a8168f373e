#include "profile/profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <filesystem>
#include <system_error>

#include "profile/ini_line_check.h"
#include "profile/small_file.h"

namespace corvel {
namespace {

ProfileResult Refused(std::string message) {
  ProfileResult result;
  result.errors.push_back(std::move(message));
  return result;
}

ProfileEntry EntryFor(const QString& settingsKey, const QVariant& value) {
  ProfileEntry entry;
  // QSettings gives "section/key", and a key outside every section without a slash. A key with
  // a slash of its own ends up with it in `key`, which no rule knows.
  const qsizetype slash = settingsKey.indexOf(u'/');
  entry.section = slash < 0 ? std::string() : settingsKey.left(slash).toStdString();
  entry.key = settingsKey.mid(slash + 1).toStdString();

  if (value.typeId() == QMetaType::QStringList) {
    entry.kind = EntryValueKind::List;
  } else if (value.typeId() != QMetaType::QString) {
    entry.kind = EntryValueKind::Typed;
  } else {
    const QString text = value.toString();
    for (const QChar c : text) {
      if (c.unicode() > 0xFF) {
        entry.kind = EntryValueKind::OutsideLatin1;
        entry.value.clear();
        break;
      }
      entry.value.push_back(static_cast<char>(c.unicode()));
    }
  }
  return entry;
}

std::filesystem::path NativePath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// QSettings reads the file as UTF-8 and drops a byte that is not, without a word ("caf\xE9"
// from a Latin-1 file would read as "caf"): such lines are named instead.
std::vector<std::string> NotUtf8Lines(const std::string& name, const QByteArray& bytes) {
  std::vector<std::string> faults;
  qsizetype lineNumber = 0;
  for (const QByteArray& line : bytes.split('\n')) {
    ++lineNumber;
    // Stateless: a sequence cut short at the line's end is an error, not a wait for more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(line);
    if (decoder.hasError() && faults.size() < REFUSALS_SHOWN_MAX) {
      faults.push_back(name + ":" + std::to_string(lineNumber) +
                       ": not UTF-8; a profile is read as UTF-8, so save it as UTF-8");
    }
  }
  return faults;
}

bool Fail(QString* error, const QString& message) {
  if (error != nullptr) *error = message;
  return false;
}

QString Joined(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list.join(u'\n');
}

}  // namespace

ProfileResult ReadProfile(const QString& path) {
  const std::string name = path.toStdString();
  // QSettings reads the file a second time: a pipe or a device would not give the same bytes.
  const SmallFile read =
      ReadSmallFile(path, PROFILE_FILE_MAX, "a profile (over 1 MiB)", /*regularOnly=*/true);
  if (!read.Ok()) return Refused(read.error);
  const QByteArray& bytes = read.bytes;

  std::vector<std::string> lineFaults = NotUtf8Lines(name, bytes);
  for (std::string& fault :
       IniLineFaults(name, std::string_view(bytes.constData(), bytes.size()))) {
    lineFaults.push_back(std::move(fault));
  }

  const QSettings settings(path, QSettings::IniFormat);
  switch (settings.status()) {
    case QSettings::NoError:
      break;
    case QSettings::AccessError:
      return Refused(name + ": cannot be read");
    case QSettings::FormatError:
      return Refused(name +
                     ": is not an INI file QSettings can read (a '[' line without ']', or a bad "
                     "%-escape in a name)");
  }

  std::vector<ProfileEntry> entries;
  for (const QString& key : settings.allKeys())
    entries.push_back(EntryFor(key, settings.value(key)));
  ProfileResult result = ProfileFromEntries(name, entries);
  if (!lineFaults.empty()) {
    lineFaults.insert(lineFaults.end(), result.errors.begin(), result.errors.end());
    result.errors = std::move(lineFaults);
    result.profile = Profile{};
  }
  return result;
}

bool WriteProfile(const QString& path, const Profile& profile, QString* error) {
  const std::vector<std::string> breaks = ProfileRuleBreaks(path.toStdString(), profile);
  if (!breaks.empty()) return Fail(error, Joined(breaks));

  const QFileInfo given(path);
  const QString target =
      given.isSymLink() && given.exists() ? given.canonicalFilePath() : given.absoluteFilePath();
  const QString folder = QFileInfo(target).absolutePath();

  // QTemporaryDir makes its directory for the owner alone (0700), beside the target so that the
  // final rename stays on one file system.
  QTemporaryDir workDir(folder + QStringLiteral("/.profile-XXXXXX"));
  if (!workDir.isValid()) {
    return Fail(error, path + QStringLiteral(": cannot be written: ") + workDir.errorString());
  }
  const QString draft = workDir.filePath(QStringLiteral("profile.ini"));
  {
    QSettings settings(draft, QSettings::IniFormat);
    settings.beginGroup(QString::fromUtf8(PROFILE_SECTION.data(), PROFILE_SECTION.size()));
    for (const auto& [key, value] : ProfileKeyValues(profile)) {
      settings.setValue(QString::fromStdString(key),
                        QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
    }
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      return Fail(error, path + QStringLiteral(": cannot be written"));
    }
  }
  if (!QFile::setPermissions(draft, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    return Fail(error, path + QStringLiteral(": cannot be made private to its owner"));
  }
  const ProfileResult readBack = ReadProfile(draft);
  if (!readBack.Ok() || !(readBack.profile == profile)) {
    return Fail(error, path + QStringLiteral(": would not read back as written"));
  }

  std::error_code renameError;
  std::filesystem::rename(NativePath(draft), NativePath(target), renameError);
  if (renameError) {
    return Fail(error, path + QStringLiteral(": cannot be written: ") +
                           QString::fromStdString(renameError.message()));
  }
  return true;
}

}  // namespace corvel
