// Labels handed to a real CUPS server the tests start (tests/support/cups_server.h): a queue that
// prints to a file takes the job and the file scans as the label; a stopped, a rejecting and an
// unknown queue, and a server that is not there, fail with their reasons and leave no job behind.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "label/label_text.h"
#include "tests/label/made_label.h"
#include "tests/support/cups_server.h"
#include "tests/support/label_reading.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

const QString QUEUE = QStringLiteral("labels");

// One server for the whole program, started on first use.
CupsServer& SharedCups() {
  static CupsServer server;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    EXPECT_TRUE(server.Start(error)) << error;
  }
  return server;
}

std::unique_ptr<LabelMaker> PrinterMaker(const QString& queue) {
  LabelChoice choice;
  choice.target = LabelChoice::Target::Printer;
  choice.printer = queue;
  std::string error;
  auto maker = LabelMaker::Open(choice, error);
  EXPECT_TRUE(maker) << error;
  return maker;
}

// The jobs the queue still holds, as lpstat lists them.
QString JobsWaiting(const CupsServer& server, const QString& queue) {
  QProcess lpstat;
  lpstat.setProcessEnvironment(server.ClientEnvironment());
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
  lpstat.waitForFinished();
  return QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
}

class LabelPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.AddQueue(QUEUE, output, error)) << error;
  }

  CupsServer& server = SharedCups();
  QTemporaryDir dir;
  const QString output = dir.filePath(QStringLiteral("printed.pdf"));
};

TEST_F(LabelPrinting, TheQueueTakesTheJobAndItsDocumentIsTheLabel) {
  JobOutput printed(output);
  const auto maker = PrinterMaker(QUEUE);
  ASSERT_TRUE(maker);
  const LabelFacts facts = ExampleFacts();
  ASSERT_EQ(MadeLabel(*maker, facts), "printed");
  const auto pdf = printed.Wait(30s);
  ASSERT_TRUE(pdf) << "the job's document never reached " << output.toStdString();
  const LabelReading reading = ReadLabel(*pdf, 600);
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(reading.symbols,
            (std::set<std::string>{"CODE-128:" + facts.imei, "QR-Code:" + LabelQrText(facts)}));
  EXPECT_NE(reading.text.find(*facts.deviceId), std::string::npos) << reading.text;
}

struct RefusalCase {
  const char* name;
  std::function<bool(CupsServer&, std::string&)> prepare;  // what is done to the queue
  QString queue;                                           // the queue the label is sent to
  std::string outcome;
};

// A case is known by its name, in the tests' names and their failures.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class QueueRefusal : public LabelPrinting, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(QueueRefusal, FailsWithTheQueuesReasonAndLeavesNoJob) {
  std::string error;
  ASSERT_TRUE(GetParam().prepare(server, error)) << error;
  const auto maker = PrinterMaker(GetParam().queue);
  ASSERT_TRUE(maker);
  EXPECT_EQ(MadeLabel(*maker, ExampleFacts()), GetParam().outcome);
  EXPECT_EQ(JobsWaiting(server, QUEUE), QString()) << "a job would print later";
}

INSTANTIATE_TEST_SUITE_P(
    Table, QueueRefusal,
    ::testing::Values(RefusalCase{"Stopped",
                                  [](CupsServer& s, std::string& e) { return s.Stop(QUEUE, e); },
                                  QUEUE, "failed: the queue labels is stopped"},
                      RefusalCase{"Rejecting",
                                  [](CupsServer& s, std::string& e) { return s.Reject(QUEUE, e); },
                                  QUEUE, "failed: the queue labels is rejecting jobs"},
                      RefusalCase{"Unknown", [](CupsServer&, std::string&) { return true; },
                                  QStringLiteral("nosuch"), "failed: no queue nosuch"},
                      RefusalCase{"NotAQueueName", [](CupsServer&, std::string&) { return true; },
                                  QStringLiteral("../labels"), "failed: no queue ../labels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelPrinting, AServerThatIsNotThereFailsTheLabel) {
  const QByteArray kept = qgetenv("CUPS_SERVER");
  const QString absent = dir.filePath(QStringLiteral("absent.sock"));
  qputenv("CUPS_SERVER", absent.toUtf8());
  const auto maker = PrinterMaker(QUEUE);
  ASSERT_TRUE(maker);
  const std::string outcome = MadeLabel(*maker, ExampleFacts());
  qputenv("CUPS_SERVER", kept);
  const std::string expected = "failed: cannot reach the print server " + absent.toStdString();
  EXPECT_EQ(outcome.substr(0, expected.size()), expected) << outcome;
}

}  // namespace
}  // namespace corvel::testing
