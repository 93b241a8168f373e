/*
 * Runs the profile reader and writer against real files, since what matters here is how QSettings,
 * the file system and the profile rules act together. Tests put a file in the fixture's temporary
 * folder, or let WriteProfile make it, then look at the result through ReadProfile, the raw bytes
 * or the file's mode. The last tests use the same folder for the warning about files open to
 * others and for the map of device ids.
 */
#include "profile/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "provision/profile_privacy.h"
#include "session/device_id_map_file.h"

namespace corvel {
namespace {

// GoogleTest makes a new fixture for each test, so each starts with an empty folder of its own,
// which QTemporaryDir removes when the fixture goes. File names can therefore be reused between
// tests.
class ProfileFileTest : public testing::Test {
 protected:
  QString Path(const QString& name) const { return folder.filePath(name); }

  // Gives back the full path, ready for the reader. The file is opened without QIODevice::Text, so
  // line ends such as "\r\n" reach the disk exactly as the test spells them, and it is closed when
  // `file` goes out of scope.
  QString Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  static QByteArray Contents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // The mask drops the file type bits of st_mode and keeps the permissions with the set-id and
  // sticky bits, so a regular file compares directly with a value such as 0600. stat follows
  // symbolic links.
  static mode_t ModeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
  }

  static std::string Errors(const ProfileResult& result) {
    std::string all;
    for (const auto& line : result.errors) all += line + "\n";
    return all;
  }

  QTemporaryDir folder;
};

// Lets files be made with whatever mode the code asks for, as a careless umask would.
class OpenUmask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so the destructor has to put it back or later tests would create their files
  // with it too.
  OpenUmask() : saved(::umask(0)) {}
  ~OpenUmask() { ::umask(saved); }
  // A copy would restore the mask a second time, at the end of its own life.
  OpenUmask(const OpenUmask&) = delete;
  OpenUmask& operator=(const OpenUmask&) = delete;

 private:
  mode_t saved;
};

// The texts are full of what an INI file or QSettings gives a meaning: commas, semicolons, quotes,
// backslashes, brackets, a leading '@', and spaces at either end. The bytes above 0x7F check that
// Latin-1 survives being stored as UTF-8; 0xA0 and 0x85 among them count as white space to
// QString, so trimming would lose them at an end.
TEST_F(ProfileFileTest, AwkwardValuesReadBackAsWritten) {
  Profile profile;
  profile.deviceId = "80571924603";
  profile.server = ServerAddress{{192, 0, 2, 1}, 1};
  profile.dataInterval = DataInterval{5, 1439};
  profile.apn = " a,b;c #d \"e\" \\f \xE9\xA0\xFF\x85 ";
  profile.gprsLogin = GprsLogin{"@Variant(x)", "@@p=;,"};
  profile.timeZone = -11.5f;
  profile.protocol = TransmitProtocol::Udp;
  profile.devicePassword = "[x]=;\"";
  // An empty number and an absent one are different values and must stay so: the first is written
  // as a key with no text, the third is not written.
  profile.authNumbers = {"", "+15555550100", std::nullopt};
  profile.dns = DnsServer{"=#; ", 65535};

  const QString path = Path("awkward.ini");
  QString error;
  ASSERT_TRUE(WriteProfile(path, profile, &error)) << error.toStdString();
  const ProfileResult back = ReadProfile(path);
  ASSERT_TRUE(back.Ok()) << Errors(back);
  EXPECT_EQ(back.profile, profile);
  EXPECT_TRUE(Contents(path).startsWith("[tracker]\n"));
}

TEST_F(ProfileFileTest, WrittenFileIsPrivateAndReplacesTheOldOneWhole) {
  // With a strict umask such as 077, a file created as 0666 would come out as 0600 by luck. With a
  // mask of zero, the mode seen below is the one the writer itself chose.
  const OpenUmask anyoneMayRead;
  const QString path = Write("old.ini", "[tracker]\napn = old\ndns_name = x\ndns_port = 1\n");
  // The old file is 0644, so the check for 0600 also shows that its mode is not carried over to
  // the new contents.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther));
  Profile profile;
  profile.timeZone = 8.0f;
  profile.devicePassword = "654321";

  ASSERT_TRUE(WriteProfile(path, profile, nullptr));
  EXPECT_EQ(ModeOf(path), mode_t{0600});
  const ProfileResult back = ReadProfile(path);
  ASSERT_TRUE(back.Ok()) << Errors(back);
  EXPECT_EQ(back.profile, profile);  // no apn, no dns left from the old file
  // Hidden entries are listed as well, so a temporary or lock file left behind by the write would
  // show up here.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"old.ini"});

  // The same check where no file was there before, so that the private mode does not depend on
  // replacing one.
  const QString fresh = Path("fresh.ini");
  ASSERT_TRUE(WriteProfile(fresh, profile, nullptr));
  EXPECT_EQ(ModeOf(fresh), mode_t{0600});
}

TEST_F(ProfileFileTest, WritesThroughASymbolicLink) {
  const QString target = Write("real.ini", "[tracker]\napn = old\n");
  const QString link = Path("link.ini");
  ASSERT_TRUE(QFile::link(target, link));
  Profile profile;
  profile.apn = "new";
  ASSERT_TRUE(WriteProfile(link, profile, nullptr));
  // A writer that renames a new file over the given path would turn the link into a regular file
  // and leave the target with its old contents. This line and the next rule out both.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadProfile(target).profile.apn, "new");
}

TEST_F(ProfileFileTest, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  const QByteArray old = "[tracker]\napn = old\n";
  const QString path = Write("kept.ini", old);
  // One value that breaks a rule is enough to refuse the whole write; the old file must then keep
  // its bytes exactly.
  Profile broken;
  broken.deviceId = "123";
  QString error;
  EXPECT_FALSE(WriteProfile(path, broken, &error));
  EXPECT_EQ(error, path + ": [tracker] device_id = \"123\": must be exactly 11 digits");
  EXPECT_EQ(Contents(path), old);

  Profile good;
  good.apn = "internet";
  const QString nowhere = Path("no-such-folder/p.ini");
  EXPECT_FALSE(WriteProfile(nowhere, good, &error));
  // Only the start of the message is fixed, so the reason that follows may be worded differently.
  EXPECT_TRUE(error.startsWith(nowhere + ": cannot be written")) << error.toStdString();
}

// What QSettings makes of a file, and what the reader makes of that.
TEST_F(ProfileFileTest, ReadsWhatQSettingsReadsAndRefusesWhatItWouldChange) {
  // For a refused file only the first message is compared, so a case may cause further ones. For
  // an accepted file the apn is compared, which shows what the text turned into.
  struct Case {
    QByteArray text;
    std::string firstError;  // empty: accepted
    std::optional<std::string> apn = std::nullopt;
  };
  // The accepted cases show what reading does to the text. "@@foo" comes out as "@foo", since
  // QSettings doubles a leading '@' to escape it, and the two UTF-8 bytes C3 A9 become the single
  // Latin-1 byte E9. A byte order mark and "\r\n" line ends leave no trace in the value.
  const std::vector<Case> cases = {
      {"[tracker]\napn = \"a, b\"\n", "", "a, b"},
      {"[tracker]\napn = @foo\n", "", "@foo"},
      {"[tracker]\napn = @@foo\n", "", "@foo"},
      {"[tracker]\napn = caf\xC3\xA9\n", "", "caf\xE9"},
      {"[tracker]\napn = caf\\xe9\n", "", "caf\xE9"},
      {"\xEF\xBB\xBF[tracker]\r\napn = internet\r\n", "", "internet"},
      {"[tracker]\napn = a, b\n",
       "f.ini: [tracker] apn: is a list (a comma outside double quotes); put the whole value in "
       "double quotes"},
      {"[tracker]\napn = @ByteArray(abc)\n",
       "f.ini: [tracker] apn: is a typed value (@Variant, @ByteArray and the like), not text; a "
       "text that starts with @ is written with @@"},
      {"[tracker]\napn = \xE2\x82\xAC\n",
       "f.ini: [tracker] apn: holds a character outside Latin-1 (the file is read as UTF-8); the "
       "tracker takes one byte a character"},
      // A Latin-1 file is not UTF-8: QSettings would drop the é and read "caf".
      {"[tracker]\napn = caf\xE9\n",
       "f.ini:2: not UTF-8; a profile is read as UTF-8, so save it as UTF-8"},
      {"apn = internet\n",
       "f.ini: apn: outside [tracker]; every setting belongs in the [tracker] section"},
      {"[General]\napn = internet\n",
       "f.ini: apn: outside [tracker]; every setting belongs in the [tracker] section"},
      {"[Tracker]\napn = internet\n",
       "f.ini: [Tracker] apn: outside [tracker]; every setting belongs in the [tracker] section"},
      {"[tracker/sub]\napn = internet\n",
       "f.ini: [tracker] sub/apn: unknown key; the keys are device_id, server_ip, server_port, "
       "data_interval, start_time, apn, gprs_user, gprs_password, time_zone, protocol, "
       "device_password, auth_number_1, auth_number_2, auth_number_3, dns_name, dns_port"},
      {"[tracker]\napn: internet\n", "f.ini:2: not a key = value line, so it would be skipped"},
      {"[tracker]\napn = my;apn\n",
       "f.ini:2: [tracker] apn: a ';' outside double quotes starts a comment and cuts the value; "
       "put the value in double quotes, or the comment on a line of its own"},
      {"[tracker]\napn = a\napn = b\n", "f.ini:3: [tracker] apn: given twice (first on line 2)"},
      // An unclosed quote runs to the line's end, and QSettings keeps the line break.
      {"[tracker]\napn = \"internet\n",
       R"(f.ini: [tracker] apn = "internet\x0A": must not hold control characters (tabs, line breaks and the like))"},
      {"[tracker\napn = internet\n",
       "f.ini: is not an INI file QSettings can read (a '[' line without ']', or a bad %-escape "
       "in a name)"},
  };
  int caseNumber = 0;
  for (const auto& c : cases) {
    // A folder each: QSettings keeps what it read of a path, and a file rewritten within the
    // same millisecond at the same size would be taken for the one it read before.
    const QString caseFolder = QString::number(++caseNumber);
    ASSERT_TRUE(QDir(folder.path()).mkdir(caseFolder));
    Write(caseFolder + "/f.ini", c.text);
    // ReadProfile puts the path it was given at the front of its messages. Reading by bare name
    // from inside the folder lets the table say "f.ini" instead of a temporary path that differs
    // from run to run.
    ASSERT_TRUE(QDir::setCurrent(Path(caseFolder)));
    const ProfileResult result = ReadProfile("f.ini");
    if (c.firstError.empty()) {
      ASSERT_TRUE(result.Ok()) << c.text.toStdString() << "\n" << Errors(result);
      EXPECT_EQ(result.profile.apn, c.apn) << c.text.toStdString();
    } else {
      ASSERT_FALSE(result.Ok()) << c.text.toStdString();
      EXPECT_EQ(result.errors.front(), c.firstError) << c.text.toStdString();
    }
  }
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadIsNamed) {
  const QString missing = Path("missing.ini");
  EXPECT_EQ(ReadProfile(missing).errors,
            std::vector<std::string>{missing.toStdString() +
                                     ": cannot be read: No such file or directory"});
  // A folder exists and yet cannot be read as a file. Exactly one message must name it, whatever
  // reason follows the path.
  ASSERT_TRUE(QDir(folder.path()).mkdir("folder.ini"));
  const ProfileResult folderRead = ReadProfile(Path("folder.ini"));
  ASSERT_EQ(folderRead.errors.size(), 1u);
  EXPECT_TRUE(folderRead.errors[0].starts_with(Path("folder.ini").toStdString() + ": "))
      << folderRead.errors[0];

  // One byte over the limit. A run of semicolons would otherwise be a single comment line, so the
  // size is what has to cause the refusal.
  const QString large = Write("large.ini", QByteArray(PROFILE_FILE_MAX + 1, ';'));
  EXPECT_EQ(
      ReadProfile(large).errors,
      std::vector<std::string>{large.toStdString() + ": is too large for a profile (over 1 MiB)"});
}

TEST_F(ProfileFileTest, TheExampleProfileNamesEveryGroup) {
  // The path comes from the build. The test keeps the example in step with the rules: a rule made
  // stricter than the example fails here.
  const ProfileResult result = ReadProfile(CORVEL_EXAMPLE_PROFILE);
  ASSERT_TRUE(result.Ok()) << Errors(result);
  const Profile& p = result.profile;
  // These tests ask whether a value is there, not what it is. A group added to Profile has to be
  // added to this list by hand.
  EXPECT_TRUE(p.deviceId && p.server && p.dataInterval && p.apn && p.gprsLogin && p.timeZone &&
              p.protocol && p.devicePassword && p.authNumbers[0] && p.authNumbers[1] &&
              p.authNumbers[2] && p.dns);
}

// The warning needs both a password in the profile and a read or write bit for the group or for
// others. So 0640 and 0602 warn, 0700 does not because its bits are all the owner's, and 0666 does
// not when there is no password to lose.
TEST_F(ProfileFileTest, AProfileWithAPasswordOpenToOthersIsWarnedAbout) {
  const QByteArray gprs = "[tracker]\ngprs_user = fleet\ngprs_password = secret\n";
  const QByteArray device = "[tracker]\ndevice_password = 123456\n";
  const QByteArray noSecret = "[tracker]\napn = internet\n";
  struct Case {
    const char* name;
    QByteArray text;
    mode_t mode;
    bool warned;
  };
  // clang-format off
  const Case cases[] = {
      {"private",           gprs,     0600, false},
      {"read-only, owner",  device,   0400, false},
      {"owner may run it",  device,   0700, false},
      {"group reads",       gprs,     0640, true},
      {"group writes",      device,   0620, true},
      {"others read",       device,   0604, true},
      {"others write",      gprs,     0602, true},
      {"everyone",          device,   0666, true},
      {"no password",       noSecret, 0666, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The space and the apostrophe in the name make the path need quoting in a shell.
    const QString path = Write(QString::fromLatin1(c.name) + " it's.ini", c.text);
    // The mode is set after writing because a umask could take bits away at creation, while chmod
    // applies them as given; this way 0400 also does not get in the way of writing the text.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
    const ProfileResult read = ReadProfile(path);
    ASSERT_TRUE(read.Ok()) << Errors(read);
    const auto warning =
        OpenProfileWarning(QFile::encodeName(path).toStdString(), path.toStdString(), read.profile);
    // Stops the test on a mismatch. Past this line, a missing warning is one that was expected to
    // be missing.
    ASSERT_EQ(warning.has_value(), c.warned);
    if (!warning) continue;
    EXPECT_EQ(warning->find('\n'), std::string::npos);
    // The advice can be pasted into a shell as it stands, the awkward name quoted.
    std::string quoted = path.toStdString();
    // Inside single quotes a shell has no escape, so the quoting is closed, an escaped apostrophe
    // added and the quoting opened again: it's becomes 'it'\''s'.
    quoted.replace(quoted.find('\''), 1, "'\\''");
    quoted = "'" + quoted + "'";
    EXPECT_TRUE(warning->ends_with("chmod 600 " + quoted)) << *warning;
    EXPECT_NE(warning->find(path.toStdString() + " holds passwords"), std::string::npos)
        << *warning;
  }
}

TEST_F(ProfileFileTest, DeviceIdMapIsReadFromItsFile) {
  const QString path = Write("ids.csv", "imei,device_id\n356938035643809,80571924603\n");
  const DeviceIdMapResult result = ReadDeviceIdMap(path);
  ASSERT_TRUE(result.Ok());
  // at() throws when the IMEI is not in the map, so a row that was skipped fails the test as well
  // as one with a wrong id.
  EXPECT_EQ(result.deviceIds.at("356938035643809"), "80571924603");

  const QString missing = Path("missing.csv");
  EXPECT_EQ(ReadDeviceIdMap(missing).errors,
            std::vector<std::string>{missing.toStdString() +
                                     ": cannot be read: No such file or directory"});
}

}  // namespace
}  // namespace corvel
