// The socket names' file: what is read, what is refused and how it is named, what learning
// records, and how the file is written back.
#include "station/socket_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "station/socket_learner.h"
#include "station/socket_names_file.h"

namespace corvel {
namespace {

constexpr std::string_view BY_PATH = "pci-0000:00:14.0-usb-0:1.1:1.0-port0";
// Holds '#' characters, so a parser that cut comments off the end of a value would damage it.
constexpr std::string_view WINDOWS_PLACE = "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)#USB(3)";

// Flattens the entries to "label=place" in the order Entries gives them, so the comparisons below
// check order as well as content.
std::vector<std::string> Lines(const SocketNames& names) {
  std::vector<std::string> lines;
  for (const SocketName& name : names.Entries()) lines.push_back(name.label + "=" + name.place);
  return lines;
}

TEST(SocketNames, ReadsWhatAnOperatorWrites) {
  // Puts the tolerated variations into one text: a byte order mark, CRLF line ends, both comment
  // signs, blank lines, spaces and a tab around label and place, and a last line with no line end.
  const std::string text =
      std::string("\xEF\xBB\xBF# bench 2\r\n; the grey hub\r\n\r\n[sockets]\r\n") +
      "1 = " + std::string(BY_PATH) + "\r\n" + "  Spare A-2.b_x =\t" + std::string(WINDOWS_PLACE) +
      "  \r\n" + "16=COM7";
  const SocketNamesResult read = ParseSocketNames("sockets.ini", text);
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(Lines(read.names),
            (std::vector<std::string>{"1=" + std::string(BY_PATH),
                                      "Spare A-2.b_x=" + std::string(WINDOWS_PLACE), "16=COM7"}));
  // Blanks around the label are cut, but the one inside "Spare A-2.b_x" is kept.
  EXPECT_EQ(read.names.LabelOf(WINDOWS_PLACE), "Spare A-2.b_x");
  EXPECT_EQ(read.names.LabelOf("COM8"), std::nullopt);
}

TEST(SocketNames, RefusalsNameTheLine) {
  const std::string label32(32, 'x');
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"1 = a\n", "s.ini:1: a line outside [sockets]"},
      {"[sockets]\n[other]\n", "s.ini:2: [other]: only a [sockets] section"},
      {"[sockets]\n[sockets]\n", "s.ini:2: [sockets] is given twice"},
      {"[sockets]\n\n1 a\n", "s.ini:3: not a LABEL = PLACE line"},
      {"[sockets]\n1 =\n", "s.ini:2: no PLACE after \"1\""},
      {"[sockets]\n= a\n", "s.ini:2: \"\" is not a label"},
      {"[sockets]\nbad/label = a\n", "s.ini:2: \"bad/label\" is not a label"},
      {"[sockets]\nKanał = a\n", "s.ini:2: \"Kanał\" is not a label"},
      {"[sockets]\n1 = a # the left one\n1 = b\n",
       "s.ini:3: the label \"1\" is given twice (first on line 2)"},
      {"[sockets]\n1 = a\n\n2 = a\n", "s.ini:4: the socket a is named twice (first on line 2)"},
  };
  for (const auto& c : cases) {
    // Only the start of the message is compared, so the parser may add an explanation after it.
    const SocketNamesResult read = ParseSocketNames("s.ini", c.text);
    EXPECT_EQ(read.error.substr(0, c.expected.size()), c.expected) << c.text;
  }
  // Pins the length limit from both sides: 32 characters are accepted, 33 are refused.
  const std::string longest = "[sockets]\n" + label32 + " = a\n";
  EXPECT_TRUE(ParseSocketNames("s.ini", longest).Ok());
  const std::string tooLong = "[sockets]\n" + label32 + "y = a\n";
  EXPECT_FALSE(ParseSocketNames("s.ini", tooLong).Ok());
  // A comment after a value is part of the value: Windows places hold '#'.
  EXPECT_EQ(ParseSocketNames("s.ini", "[sockets]\n1 = a # b\n").names.LabelOf("a # b"), "1");
}

TEST(SocketLearner, NumbersSocketsAndTakesTypedLabels) {
  SocketNames known;
  // Add gives a result that tests false when the entry is accepted; the label is still found at
  // the end of this test.
  ASSERT_FALSE(known.Add("2", "place-b"));
  SocketLearner learner(std::move(known));
  // The number offered is the first one free, and 2 is already taken by the entry added above.
  // Plugging a socket uses it up, so the next offer skips from 1 to 3.
  EXPECT_EQ(learner.NextLabel(), "1");
  EXPECT_TRUE(learner.Plugged("place-a").learned);
  // 2 is taken by the file read first: the next number is 3.
  EXPECT_EQ(learner.NextLabel(), "3");
  const auto again = learner.Plugged("place-b");
  EXPECT_FALSE(again.learned);
  EXPECT_EQ(again.line, "place-b is already named \"2\": not recorded again");
  // Type returns the refusal text, or nothing when the label is accepted. With value_or an
  // unexpected acceptance fails the comparison, where reading an empty optional would not be
  // defined.
  EXPECT_EQ(learner.Type("bad/one").value_or("").substr(0, 22), "\"bad/one\" is not a lab");
  EXPECT_EQ(learner.Type("2"), "\"2\" already names place-b");
  EXPECT_EQ(learner.Type("Spare"), std::nullopt);
  EXPECT_EQ(learner.Plugged("place-c").line, "Spare = place-c");
  // The typed label was for one socket: numbering goes on where it was.
  EXPECT_EQ(learner.NextLabel(), "3");
  EXPECT_TRUE(learner.Plugged("place-d").learned);
  // Learned holds just the new sockets, in plugging order: 1, Spare and 3. place-b is missing from
  // it because it was known beforehand, but Names still has it.
  ASSERT_EQ(learner.Learned().size(), 3U);
  EXPECT_EQ(learner.Learned()[2].label, "3");
  EXPECT_EQ(learner.Names().LabelOf("place-b"), "2");
}

TEST(SocketNamesFile, WritesAddedLinesAndKeepsWhatWasThere) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("sockets.ini"));
  std::string error;

  // A new file: a section of its own, the owner's alone.
  ASSERT_TRUE(WriteSocketNamesFile(path, "", {{"1", "a"}}, error)) << error;
  SocketNamesFile read = ReadSocketNamesFile(path);
  ASSERT_TRUE(read.read.Ok()) << read.read.error;
  EXPECT_EQ(Lines(read.read.names), (std::vector<std::string>{"1=a"}));
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  // The mask leaves the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600U);

  // An existing one, open to a service's user: comments and mode stay.
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
  // Ends without a line break, so the writer must add one or "3 = c" would run on into "2 = b".
  // The "2 = b" line was never on disk before this call: the kept text comes from the argument.
  const std::string before = read.text + "# the right-hand hub\n2 = b";
  ASSERT_TRUE(WriteSocketNamesFile(path, before, {{"3", "c"}}, error)) << error;
  read = ReadSocketNamesFile(path);
  ASSERT_TRUE(read.read.Ok()) << read.read.error;
  EXPECT_EQ(Lines(read.read.names), (std::vector<std::string>{"1=a", "2=b", "3=c"}));
  EXPECT_NE(read.text.find("# the right-hand hub\n2 = b\n3 = c\n"), std::string::npos);
  // The mode is read again after the write, since replacing the file could have brought back 0600.
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644U);
}

TEST(SocketNamesFile, MissingFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("none.ini"));
  EXPECT_NE(ReadSocketNamesFile(path).read.error.find("none.ini: cannot be read"),
            std::string::npos);
  // With the second argument true a missing file is no error but an empty set of names, so
  // learning can start from nothing.
  const SocketNamesFile learning = ReadSocketNamesFile(path, true);
  EXPECT_TRUE(learning.read.Ok());
  EXPECT_TRUE(learning.read.names.Empty());
}

}  // namespace
}  // namespace corvel
