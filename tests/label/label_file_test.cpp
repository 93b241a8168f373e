// Labels written to a folder by the real maker, read back as a scanner and a person would:
// rendered by pdftoppm, decoded by zbarimg, their text by pdftotext. The sizes and contents a
// run meets; the folder's failures; the symbols and face the layout counts on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <ostream>
#include <sstream>

#include "label/label_folder.h"
#include "label/label_layout.h"
#include "label/label_page.h"
#include "label/label_symbols.h"
#include "label/label_text.h"
#include "tests/label/made_label.h"
#include "tests/support/label_reading.h"

namespace corvel::testing {
namespace {

// Must stay the day shown on labels made from ExampleFacts(), since ExpectLabel looks for it on
// the page.
const std::string DATE = "2026-12-15";

// A file that cannot be opened gives empty bytes and no failure here; the checks on the label's
// contents have to notice.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page's size as pdfinfo gives it, in millimetres.
std::pair<double, double> PageMm(const std::string& pageSize) {
  // The text begins like `175.748 x 82.2047`, in points, and `by` swallows the x. A point is 1/72
  // inch and an inch 25.4 mm, so 175.748 comes to 62 mm. Text that does not parse leaves the
  // height at 0, which the size check rejects.
  std::istringstream in(pageSize);
  double width = 0;
  double height = 0;
  std::string by;
  in >> width >> by >> height;
  return {width * 25.4 / 72, height * 25.4 / 72};
}

// What every label must show: exactly its two symbols, its texts, its page, and no password of
// the example profile.
void ExpectLabel(const QByteArray& pdf, const LabelFacts& facts, const LabelSize& size, int dpi) {
  const LabelReading reading = ReadLabel(pdf, dpi);
  // ASSERT leaves only this function, not the test that called it; the checks below would mean
  // nothing without a reading.
  ASSERT_EQ(reading.error, "");
  // Compared as whole sets, so a missing symbol, a misread one and an extra one all fail.
  const std::set<std::string> symbols{"CODE-128:" + facts.imei, "QR-Code:" + LabelQrText(facts)};
  EXPECT_EQ(reading.symbols, symbols);
  // A label without a device ID has to say so in words rather than leave the place blank.
  for (const std::string& text :
       {facts.deviceId.value_or("no device ID"), facts.profile, DATE, facts.station, facts.imei}) {
    EXPECT_NE(reading.text.find(text), std::string::npos) << text << " not in\n" << reading.text;
  }
  const auto [width, height] = PageMm(reading.pageSize);
  // The tolerance is tight enough to catch a page rounded to whole points: 62 mm would become 176
  // points, which is 62.089 mm.
  EXPECT_NEAR(width, size.widthMm, 0.001) << reading.pageSize;
  EXPECT_NEAR(height, size.heightMm, 0.001) << reading.pageSize;
  // Looked for twice: the raw bytes would show a password stored in plain, such as in the
  // metadata, and the extracted text one drawn on the page, where the PDF's own encoding may hide
  // it from the first search.
  for (const char* password : {"246810", "example-only"}) {
    EXPECT_FALSE(pdf.contains(password));
    EXPECT_EQ(reading.text.find(password), std::string::npos);
  }
}

// One label to make and read back. The size is width by height in millimetres, and `dpi` is the
// resolution at which the finished page is rendered for reading, not one the label is made with.
struct ReadCase {
  const char* name;
  LabelSize size;
  bool withDeviceId;
  int dpi;
};

// A case is known by its name, in the tests' names and their failures.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class LabelInAFolder : public ::testing::TestWithParam<ReadCase> {};

// Takes the whole way a run takes: a choice opens the maker, the maker writes the file, and the
// file is found again under the name LabelFilePath gives it.
TEST_P(LabelInAFolder, ScansAsItsImeiAndQrTextAndReadsAsItsFacts) {
  QTemporaryDir folder;
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = folder.path();
  choice.size = GetParam().size;
  std::string error;
  const auto maker = LabelMaker::Open(choice, error);
  ASSERT_TRUE(maker) << error;
  LabelFacts facts = ExampleFacts();
  if (!GetParam().withDeviceId) facts.deviceId.reset();
  ASSERT_EQ(MadeLabel(*maker, facts), "written");
  ExpectLabel(FileBytes(LabelFilePath(folder.path(), facts.imei)), facts, GetParam().size,
              GetParam().dpi);
}

// The smallest size is computed from the layout's worst-case symbols and not written out, so these
// cases follow the layout when it changes and keep testing its limit.
INSTANTIATE_TEST_SUITE_P(Table, LabelInAFolder,
                         ::testing::Values(ReadCase{"Default", {62, 29}, true, 600},
                                           ReadCase{"DefaultWithoutDeviceId", {62, 29}, false, 600},
                                           ReadCase{"Smallest", SmallestLabel(WORST_CASE_SYMBOLS),
                                                    true, 600},
                                           ReadCase{"SmallestWithoutDeviceId",
                                                    SmallestLabel(WORST_CASE_SYMBOLS), false, 600},
                                           ReadCase{"Large", {100, 50}, true, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the smallest label, where text has the least room, and names of 94 and 92 characters. A
// name too long must give way without pushing into the symbols.
TEST(LabelPage, LongNamesAreShortenedWithAnEllipsisAndTheBarcodesStillScan) {
  LabelFacts facts = ExampleFacts();
  facts.profile = "fleet-" + std::string(80, 'p') + "-end.ini";
  facts.station = "Station " + std::string(80, 's') + " end";
  std::string error;
  const auto pdf = LabelPdf(facts, SmallestLabel(WORST_CASE_SYMBOLS), error);
  ASSERT_TRUE(pdf) << error;
  const LabelReading reading = ReadLabel(*pdf, 600);
  ASSERT_EQ(reading.error, "");
  // Both symbols must still decode; what they say is checked by the cases above.
  EXPECT_EQ(reading.symbols.size(), 2u);
  for (const std::string& name : {facts.profile, facts.station}) {
    EXPECT_EQ(reading.text.find(name), std::string::npos) << "whole: " << name;
    // The start of each name has to survive the cut: `fleet-pppp` and `Station ss`.
    EXPECT_NE(reading.text.find(name.substr(0, 10)), std::string::npos) << reading.text;
  }
  EXPECT_NE(reading.text.find("…"), std::string::npos) << reading.text;
}

// `set` is a function because the temporary folder exists only once the test runs, long after the
// table was built. The case that brings its own IMEI overrides the default below.
struct FolderCase {
  const char* name;
  // Makes the folder's trouble in `dir`, and says the folder to give and the outcome expected.
  std::function<void(const QTemporaryDir& dir, QString& folder, std::string& outcome)> set;
  std::string imei = ExampleFacts().imei;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.name;
}

class LabelFolder : public ::testing::TestWithParam<FolderCase> {};

// The trouble is set up first, then the label is made and the outcome compared. An ASSERT inside
// `set` ends only that function, so the test goes on and fails on the outcome too.
TEST_P(LabelFolder, FailsWithItsReasonAndWritesNothingElsewhere) {
  QTemporaryDir dir;
  QString folder;
  std::string expected;
  GetParam().set(dir, folder, expected);
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = folder;
  std::string error;
  const auto maker = LabelMaker::Open(choice, error);
  // Opening succeeds even for a folder that is missing; the failure belongs to the label being
  // made, which is what the outcome reports.
  ASSERT_TRUE(maker) << "a folder is not checked at the start: " << error;
  LabelFacts facts = ExampleFacts();
  facts.imei = GetParam().imei;
  const std::string outcome = MadeLabel(*maker, facts);
  // Only the beginning is compared, since the message for a file that cannot be written goes on
  // after its last colon with a reason not fixed here.
  EXPECT_EQ(outcome.substr(0, expected.size()), expected) << outcome;
  // Nothing but what the case made.
  const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // A case makes at most one entry in `dir`, so a second one is a label that landed outside the
  // folder it was meant for.
  EXPECT_LE(left.size(), 1) << left.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelFolder,
    ::testing::Values(
        FolderCase{"Missing",
                   [](const QTemporaryDir& dir, QString& folder, std::string& outcome) {
                     folder = dir.filePath(QStringLiteral("labels"));
                     outcome = "failed: no folder " + folder.toStdString();
                   }},
        FolderCase{"AFileInItsPlace",
                   [](const QTemporaryDir& dir, QString& folder, std::string& outcome) {
                     folder = dir.filePath(QStringLiteral("labels"));
                     QFile file(folder);
                     // Opening for writing creates the file, so the path exists but is no folder;
                     // the message is the same as for a missing one.
                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                     outcome = "failed: no folder " + folder.toStdString();
                   }},
        // Root writes anywhere: the label's own name taken by a folder stands for a file that
        // cannot be written.
        FolderCase{"TheLabelsNameTaken",
                   [](const QTemporaryDir& dir, QString& folder, std::string& outcome) {
                     folder = dir.path();
                     // The folder takes the very path the label would be written to, so the write
                     // fails whatever the user's rights are.
                     const QString taken = LabelFilePath(folder, ExampleFacts().imei);
                     ASSERT_TRUE(QDir().mkdir(taken));
                     outcome = "failed: cannot write " + taken.toStdString() + ": ";
                   }},
        FolderCase{"NotAnImei",
                   [](const QTemporaryDir& dir, QString& folder, std::string& outcome) {
                     // The label folder lies one level down on purpose: an IMEI used unchecked
                     // would lead through `../` to 4901542032375.pdf in `dir`, where the count of
                     // entries sees it.
                     ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("labels")));
                     folder = dir.filePath(QStringLiteral("labels"));
                     outcome = "failed: '../4901542032375' is not an IMEI of 15 digits";
                   },
                   "../4901542032375"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second label differs only in its station, so finding `Bench B` proves the new content is
// there, and the exact file list proves that no second or temporary file stays behind.
TEST(LabelFolder, ALabelMadeAgainReplacesTheOldOneWhole) {
  QTemporaryDir folder;
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = folder.path();
  std::string error;
  const auto maker = LabelMaker::Open(choice, error);
  ASSERT_TRUE(maker) << error;
  LabelFacts facts = ExampleFacts();
  ASSERT_EQ(MadeLabel(*maker, facts), "written");
  facts.station = "Bench B";
  ASSERT_EQ(MadeLabel(*maker, facts), "written");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"490154203237518.pdf"});
  const LabelReading reading = ReadLabel(FileBytes(LabelFilePath(folder.path(), facts.imei)), 300);
  EXPECT_NE(reading.text.find("Bench B"), std::string::npos) << reading.text;
}

// Changes one thing at a time, so that each refusal has one cause: first the size is too small,
// then the size is good, then the target is missing. The folder never exists, and the middle step
// shows that this alone is no reason to refuse.
TEST(LabelMakerOpen, RefusesASizeThatCannotHoldTheBarcodesAndAChoiceOfNoTarget) {
  LabelChoice choice;
  choice.target = LabelChoice::Target::Folder;
  choice.folder = QStringLiteral("/nonexistent");
  choice.size = {30, 20};
  std::string error;
  EXPECT_FALSE(LabelMaker::Open(choice, error));
  EXPECT_EQ(error, *LabelSizeRefusal({30, 20}));
  // The smallest size is itself allowed; the limit is inclusive.
  choice.size = SmallestLabel(WORST_CASE_SYMBOLS);
  EXPECT_TRUE(LabelMaker::Open(choice, error)) << error;
  choice.target = LabelChoice::Target::None;
  EXPECT_FALSE(LabelMaker::Open(choice, error));
}

// The layout plans for libzint's largest symbols and DejaVu Sans' proportions: both checked
// against the real thing.
TEST(LabelParts, LibzintsSymbolsAreNoLargerThanTheLayoutPlansFor) {
  std::string error;
  for (const char* imei : {"490154203237518", "000000000000000", "999999999999999"}) {
    const auto code = Code128Modules(imei, error);
    ASSERT_TRUE(code) << error;
    EXPECT_EQ(code->rows, 1);
    // Equal and not merely at most: numbers of the same length must take the same width, and a
    // plan wider than needed would waste room on the label.
    EXPECT_EQ(code->columns, WORST_CASE_SYMBOLS.code128Modules) << imei;
  }
  int largest = 0;
  // QR codes pack digits more tightly than lower-case letters or tildes, which need byte mode, so
  // the kind of character matters as well as the number of them.
  for (const std::optional<std::string>& id :
       {std::optional<std::string>(), std::optional<std::string>("80571924603"),
        std::optional<std::string>("abcdefghijk"), std::optional<std::string>("~~~~~~~~~~~")}) {
    LabelFacts facts = ExampleFacts();
    facts.deviceId = id;
    const auto qr = QrModules(LabelQrText(facts), error);
    ASSERT_TRUE(qr) << error;
    EXPECT_EQ(qr->rows, qr->columns);
    EXPECT_LE(qr->columns, WORST_CASE_SYMBOLS.qrModules) << LabelQrText(facts);
    largest = std::max(largest, qr->columns);
  }
  // Without this the plan could be too generous and still pass; one of the IDs has to reach it.
  EXPECT_EQ(largest, WORST_CASE_SYMBOLS.qrModules) << "the planned worst case is met";
}

TEST(LabelParts, DejaVuSansIsInstalledWithTheProportionsTheLayoutKeepsRoomFor) {
  // The writer is here only as the device the font is measured for, at the labels' resolution;
  // nothing is drawn, and the output goes nowhere.
  QPdfWriter writer(QStringLiteral("/dev/null"));
  writer.setResolution(LABEL_DPI);
  for (const bool bold : {false, true}) {
    QFont font(QString::fromLatin1(LABEL_FONT));
    // One em is then UNITS pixels, so multiplying LabelFace's fractions by `em` gives lengths that
    // compare directly with the measured ones.
    font.setPixelSize(static_cast<int>(LabelFace::UNITS));
    font.setBold(bold);
    // Qt quietly substitutes another family when a font is missing; QFontInfo names the one really
    // used.
    EXPECT_EQ(QFontInfo(font).family(), QLatin1String(LABEL_FONT));
    const QFontMetricsF metrics(font, &writer);
    const double em = LabelFace::UNITS;
    EXPECT_DOUBLE_EQ(metrics.capHeight(), LabelFace::CAP_HEIGHT * em);
    EXPECT_DOUBLE_EQ(metrics.ascent(), LabelFace::ASCENT * em);
    EXPECT_DOUBLE_EQ(metrics.descent(), LabelFace::DESCENT * em);
    const QRectF digits = metrics.tightBoundingRect(QStringLiteral("0123456789"));
    // y grows downwards from the baseline, so the top of the digits is negative and its sign is
    // turned. These two are limits the layout keeps room for, hence at most and not equal.
    EXPECT_LE(-digits.top(), LabelFace::DIGIT_TOP * em);
    EXPECT_LE(digits.bottom(), LabelFace::DIGIT_BOTTOM * em);
    // Each digit is measured by itself, as one advance is to hold for all ten: a number's width
    // then depends on its length alone.
    for (const QChar digit : QStringLiteral("0123456789")) {
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(digit),
                       (bold ? LabelFace::BOLD_DIGIT_ADVANCE : LabelFace::DIGIT_ADVANCE) * em);
    }
    // The hyphen has a single planned advance, and it is checked against the regular face only.
    if (!bold) {
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(u'-'), LabelFace::HYPHEN_ADVANCE * em);
    }
  }
}

}  // namespace
}  // namespace corvel::testing
