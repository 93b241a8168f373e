// The labels' options as corvel-provision and corvel-station refuse them, each program run as a
// user runs it: exit status 2 and the reason in its one line, before any port is opened or any
// window shown. A size the label does not fit is the maker's refusal, said alone (the help would
// not mend it).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace corvel::testing {
namespace {

const QString PROFILE_SOURCE = QStringLiteral(CORVEL_EXAMPLE_PROFILE);

struct Program {
  QString name;
  QString path;
  QStringList after;  // what follows the options: a profile, and a port for corvel-provision
};

struct Refusal {
  const char* name;
  QStringList options;
  QString reason;
  bool pointsToHelp;
};

TEST(LabelOptions, AreRefusedByBothProgramsInTheirOneLine) {
  QTemporaryDir dir;
  // The example's own copy, private, so that no warning about it comes beside the refusal.
  const QString profile = dir.filePath(QStringLiteral("profile.ini"));
  ASSERT_TRUE(QFile::copy(PROFILE_SOURCE, profile));
  ASSERT_TRUE(QFile::setPermissions(profile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString runtime = dir.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString port = dir.filePath(QStringLiteral("no-such-port"));
  const Program programs[] = {
      {"corvel-provision", CORVEL_PROVISION_PATH, {profile, port}},
      {"corvel-station", CORVEL_STATION_PATH, {profile}},
  };
  const Refusal refusals[] = {
      {"a printer and a folder",
       {"--label-printer", "labels", "--label-dir", dir.path()},
       "--label-printer prints the labels, --label-dir writes them: not both",
       true},
      {"an empty printer", {"--label-printer", ""}, "an empty --label-printer NAME", true},
      {"a printer of blanks", {"--label-printer", "  "}, "an empty --label-printer NAME", true},
      {"an empty folder", {"--label-dir", ""}, "an empty --label-dir DIR", true},
      {"a size alone",
       {"--label-size", "62x29"},
       "--label-size goes with --label-printer or --label-dir",
       true},
      {"a size that is not WxH",
       {"--label-dir", dir.path(), "--label-size", "62by29"},
       "--label-size takes WxH in millimetres, such as 62x29, not '62by29'",
       true},
      {"a side below 20 mm",
       {"--label-dir", dir.path(), "--label-size", "19.9x29"},
       "--label-size 19.9x29: each side is 20 to 200 mm",
       true},
      {"a side above 200 mm",
       {"--label-printer", "labels", "--label-size", "62x201"},
       "--label-size 62x201: each side is 20 to 200 mm",
       true},
      // The size is good, the label does not fit it: the maker says so, and nothing is opened.
      {"a size the label does not fit",
       {"--label-dir", dir.path(), "--label-size", "20x20"},
       "--label-size 20x20: a label must be at least ",
       false},
  };
  for (const Program& program : programs) {
    for (const Refusal& refusal : refusals) {
      SCOPED_TRACE(program.name.toStdString() + ": " + refusal.name);
      QProcess process;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
      environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
      environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
      process.setProcessEnvironment(environment);
      process.start(program.path, QStringList{"--no-history"} + refusal.options + program.after);
      ASSERT_TRUE(process.waitForFinished(20'000));
      EXPECT_EQ(process.exitCode(), 2);
      EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
      const QStringList lines =
          QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), refusal.pointsToHelp ? 2 : 1) << lines.join(u'\n').toStdString();
      EXPECT_TRUE(lines[0].startsWith(program.name + QStringLiteral(": ") + refusal.reason))
          << lines[0].toStdString();
      if (refusal.pointsToHelp) {
        EXPECT_EQ(lines[1], QStringLiteral("Try '%1 --help'.").arg(program.name));
      }
    }
  }
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace corvel::testing
