// corvel-history --label through the real programs: corvel-provision configures a tracker-sim
// with the example profile into a history (then fails the same tracker at another station), and
// corvel-history makes the label of the ok record again, into a folder and to a CUPS queue of the
// tests' own; its refusals and failures, by their exit status and line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "tests/support/cups_server.h"
#include "tests/support/label_reading.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

const QString IMEI = QStringLiteral("490154203237518");
constexpr int PROGRAM_TIMEOUT_MS = 60'000;

struct Ran {
  int exitCode = -1;
  QString out;
  QString err;
};

// The history every case reads, made once for the program: an ok record at "Bench A", then a
// later one of the same tracker at "Bench B" that is not ok.
class ProvisionedHistory {
 public:
  ProvisionedHistory() {
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("CUPS_SERVER"), cups.Socket());
    std::string error;
    EXPECT_TRUE(cups.Start(error)) << error;
    TrackerSimProcess good({"--imei", IMEI.toStdString(), "--quiet"});
    EXPECT_TRUE(good.Started());
    configured = Provision("Bench A", good);
    // It answers Read Info, then the line goes: the record knows the IMEI and is not ok.
    TrackerSimProcess lost({"--imei", IMEI.toStdString(), "--hangup-after", "1", "--quiet"});
    EXPECT_TRUE(lost.Started());
    Provision("Bench B", lost);
  }

  Ran History(QStringList arguments) const {
    arguments.prepend(Db());
    arguments.prepend(QStringLiteral("--history"));
    return Program(QStringLiteral(CORVEL_HISTORY_PATH), arguments);
  }

  QString Db() const { return dir.filePath(QStringLiteral("history.sqlite")); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The ok record's configuration run, as corvel-provision reported it.
  const Ran& Configured() const { return configured; }
  CupsServer& Cups() { return cups; }

 private:
  Ran Program(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(PROGRAM_TIMEOUT_MS);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  Ran Provision(const QString& station, const TrackerSimProcess& sim) const {
    return Program(
        QStringLiteral(CORVEL_PROVISION_PATH),
        {QStringLiteral("--history"), Db(), QStringLiteral("--station"), station,
         QStringLiteral(CORVEL_EXAMPLE_PROFILE), QString::fromStdString(sim.PortPath())});
  }

  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  CupsServer cups;
  Ran configured;
};

ProvisionedHistory& Provisioned() {
  static ProvisionedHistory history;
  return history;
}

// The tracker's records as the history lists them, newest first.
std::vector<QJsonObject> Records() {
  const Ran listed = Provisioned().History({"--imei", IMEI, "--format", "jsonl"});
  std::vector<QJsonObject> records;
  for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
    records.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
  }
  return records;
}

QString Key(const QJsonObject& record, const char* key) {
  return record.value(QLatin1String(key)).toString();
}

// The day the ok record's session started.
std::string RecordedDay() {
  for (const QJsonObject& record : Records()) {
    if (Key(record, "result") == QLatin1String("ok")) {
      return Key(record, "started").left(10).toStdString();
    }
  }
  return "no ok record listed";
}

void ExpectTheOkRecordsLabel(const QByteArray& pdf) {
  const LabelReading reading = ReadLabel(pdf, 600);
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(reading.symbols,
            (std::set<std::string>{"CODE-128:" + IMEI.toStdString(),
                                   "QR-Code:IMEI=" + IMEI.toStdString() + ";ID=80571924603"}));
  for (const std::string& text : {std::string("80571924603"), std::string("example-profile.ini"),
                                  RecordedDay(), std::string("Bench A")}) {
    EXPECT_NE(reading.text.find(text), std::string::npos) << text << " not in\n" << reading.text;
  }
  EXPECT_EQ(reading.text.find("Bench B"), std::string::npos) << "the later record is not ok";
  // The profile's passwords went to the tracker; none reaches its label.
  for (const char* password : {"246810", "example-only"}) {
    EXPECT_FALSE(pdf.contains(password));
    EXPECT_EQ(reading.text.find(password), std::string::npos);
  }
}

TEST(HistoryLabel, TheLatestOkRecordsLabelIsWrittenToTheFolder) {
  ASSERT_EQ(Provisioned().Configured().exitCode, 0) << Provisioned().Configured().err.toStdString();
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(Key(records[0], "station"), QStringLiteral("Bench B"));
  ASSERT_NE(Key(records[0], "result"), QStringLiteral("ok")) << "the newest record is not ok";
  QTemporaryDir folder;
  const Ran run = Provisioned().History({"--label", IMEI, "--label-dir", folder.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString file = folder.filePath(IMEI + QStringLiteral(".pdf"));
  EXPECT_EQ(run.out, IMEI + QStringLiteral(": written to ") + file + u'\n');
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  ExpectTheOkRecordsLabel(pdf.readAll());
}

TEST(HistoryLabel, TheLatestOkRecordsLabelIsPrinted) {
  ASSERT_EQ(Provisioned().Configured().exitCode, 0) << Provisioned().Configured().err.toStdString();
  const QString output = Provisioned().Path(QStringLiteral("printed.pdf"));
  std::string error;
  ASSERT_TRUE(Provisioned().Cups().AddQueue(QStringLiteral("labels"), output, error)) << error;
  JobOutput printed(output);
  const Ran run = Provisioned().History({"--label", IMEI, "--label-printer", "labels"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, IMEI + QStringLiteral(": printed\n"));
  const auto pdf = printed.Wait(30s);
  ASSERT_TRUE(pdf);
  ExpectTheOkRecordsLabel(*pdf);
}

struct LineCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  QString said;  // in the output or the error
};

// A case is known by its name, in the tests' names and their failures.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class HistoryLabelLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HistoryLabelLine, EndsWithItsStatusAndLine) {
  const Ran run = Provisioned().History(GetParam().arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(GetParam().said) || run.err.contains(GetParam().said))
      << run.out.toStdString() << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryLabelLine,
    ::testing::Values(
        LineCase{"NotAnImei",
                 {"--label", "4901542032", "--label-dir", "/tmp"},
                 2,
                 "--label takes 15 digits, not '4901542032'"},
        LineCase{"NoTarget",
                 {"--label", IMEI},
                 2,
                 "--label needs --label-printer NAME or --label-dir DIR"},
        LineCase{"BothTargets",
                 {"--label", IMEI, "--label-dir", "/tmp", "--label-printer", "labels"},
                 2,
                 "not both"},
        LineCase{"NotASize",
                 {"--label", IMEI, "--label-dir", "/tmp", "--label-size", "62"},
                 2,
                 "--label-size takes WxH"},
        LineCase{"TooSmall",
                 {"--label", IMEI, "--label-dir", "/tmp", "--label-size", "30x20"},
                 2,
                 "--label-size 30x20: a label must be at least "},
        LineCase{"ALabelOptionAlone", {"--label-dir", "/tmp"}, 2, "--label-dir goes with --label"},
        LineCase{"AListingOption",
                 {"--label", IMEI, "--label-dir", "/tmp", "--format", "csv"},
                 2,
                 "--label takes no --format"},
        LineCase{"NoOkRecord",
                 {"--label", "490154203237519", "--label-dir", "/tmp"},
                 1,
                 "no ok record of 490154203237519"},
        LineCase{"NoFolder",
                 {"--label", IMEI, "--label-dir", "/nonexistent/labels"},
                 1,
                 IMEI + ": failed: no folder /nonexistent/labels"},
        LineCase{"NoQueue",
                 {"--label", IMEI, "--label-printer", "nosuch"},
                 1,
                 IMEI + ": failed: no queue nosuch"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvel::testing
