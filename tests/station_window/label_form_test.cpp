// The "Labels" dialog's rules without widgets: what a form chooses or why it is refused, the form
// a choice opens as, and the choice in the header's words.
#include "station_window/label_form.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

// The folder stays unnamed. Without a size the choice has LabelSize's own default, which the tests
// below expect to be 62x29.
LabelChoice Printer(QString name, LabelSize size = {}) {
  LabelChoice choice;
  choice.target = LabelChoice::Target::Printer;
  choice.printer = std::move(name);
  choice.size = size;
  return choice;
}

TEST(LabelForm, AFormChoosesAsTheCommandLineWouldOrSaysWhy) {
  const QString badSize =
      QStringLiteral("The size is WxH in millimetres, each side 20 to 200, such as 62x29.");
#ifdef _WIN32
  const QString noPrinter = QStringLiteral("Name the printer (as Windows lists them).");
#else
  const QString noPrinter =
      QStringLiteral("Name the print queue (a CUPS queue, as lpstat -p lists them).");
#endif
  // A form is written as on, toPrinter, queue, folder and size text. An empty refusal means the
  // form is accepted, and only then are target and size compared. A queue name of blanks counts as
  // none, even with a folder filled in, because only the chosen side's name matters. The two range
  // rows break one side each: 19 is under 20 in the width, 200.5 is over 200 in the height.
  const struct {
    const char* name;
    LabelForm form;
    std::optional<QString> refusal;
    LabelChoice::Target target;
    LabelSize size;
  } cases[] = {
      {"a queue",
       {true, true, " labels ", "", "100x50.5"},
       {},
       LabelChoice::Target::Printer,
       {100, 50.5}},
      {"a folder", {true, false, "", "/srv/labels", "62x29"}, {}, LabelChoice::Target::Folder, {}},
      {"no queue named",
       {true, true, "  ", "/srv/labels", "62x29"},
       noPrinter,
       LabelChoice::Target::None,
       {}},
      {"no folder",
       {true, false, "labels", "", "62x29"},
       QStringLiteral("Choose the folder the labels are written to."),
       LabelChoice::Target::None,
       {}},
      {"not WxH", {true, true, "labels", "", "62 by 29"}, badSize, LabelChoice::Target::None, {}},
      {"too small", {true, true, "labels", "", "19x29"}, badSize, LabelChoice::Target::None, {}},
      {"too large", {true, true, "labels", "", "62x200.5"}, badSize, LabelChoice::Target::None, {}},
      // Off refuses nothing: what was typed waits for the next time.
      {"off", {false, true, "", "", "nonsense"}, {}, LabelChoice::Target::None, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a known name, so that a refused form which still wrote into the choice would
    // show.
    LabelChoice choice = Printer(QStringLiteral("before"));
    const auto refusal = ReadLabelForm(c.form, choice);
    EXPECT_EQ(refusal, c.refusal);
    if (refusal) {
      EXPECT_EQ(choice.printer, QStringLiteral("before")) << "changed though refused";
      continue;
    }
    EXPECT_EQ(choice.target, c.target);
    EXPECT_EQ(choice.size, c.size);
  }
}

TEST(LabelForm, TheDialogOpensWithTheChoiceInUseAndOffKeepsTheNames) {
  LabelChoice folder;
  folder.target = LabelChoice::Target::Folder;
  folder.folder = QStringLiteral("/srv/labels");
  folder.printer = QStringLiteral("labels");
  folder.size = {100, 50.5};
  // Each choice goes through the form into a blank one, so whatever the form dropped would come
  // back empty or at its default. The folder choice names a queue too: the side not in use has to
  // survive as well. The sizes pass through text, and 50.5 must return as exactly 50.5.
  for (const LabelChoice& choice : {Printer(QStringLiteral("labels"), {40, 20}), folder}) {
    LabelChoice read;
    ASSERT_EQ(ReadLabelForm(FormOf(choice), read), std::nullopt);
    EXPECT_EQ(read.target, choice.target);
    EXPECT_EQ(read.printer, choice.printer);
    EXPECT_EQ(read.folder, choice.folder);
    EXPECT_EQ(read.size, choice.size);
  }
  // Turned off and on again: the folder named before is offered again.
  LabelForm off = FormOf(folder);
  off.on = false;
  LabelChoice kept;
  ASSERT_EQ(ReadLabelForm(off, kept), std::nullopt);
  EXPECT_FALSE(kept.Enabled());
  // The target in kept no longer tells a printer from a folder, and the choice it came from named
  // both, yet the form must open on the folder side. Only the switch is set by hand below; the
  // rest has to come from kept.
  LabelForm on = FormOf(kept);
  EXPECT_FALSE(on.toPrinter);
  on.on = true;
  LabelChoice again;
  ASSERT_EQ(ReadLabelForm(on, again), std::nullopt);
  EXPECT_EQ(again.target, LabelChoice::Target::Folder);
  EXPECT_EQ(again.folder, QStringLiteral("/srv/labels"));
}

TEST(LabelForm, TheLabelsInUseInAFewWords) {
  LabelChoice folder;
  folder.target = LabelChoice::Target::Folder;
  folder.folder = QStringLiteral("/srv/labels");
  folder.size = {100, 50.5};
  // A choice that is off shows no size. Whole sides are written without decimals, as in 62x29, and
  // a fraction is kept, as in 100x50.5.
  EXPECT_EQ(LabelChoiceText(LabelChoice{}), QStringLiteral("off"));
  EXPECT_EQ(LabelChoiceText(Printer(QStringLiteral("labels"))),
            QStringLiteral("printed on labels, 62x29 mm"));
  EXPECT_EQ(LabelChoiceText(folder), QStringLiteral("written to /srv/labels, 100x50.5 mm"));
}

}  // namespace
}  // namespace corvel
