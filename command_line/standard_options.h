// What every program's command line has in common, said the same way by corvel-config,
// corvel-provision, corvel-station and corvel-history:
//
//   -h, --help     the help, on standard output; exit status 0
//   -v, --version  "PROGRAM VERSION", on standard output; exit status 0
//   a refusal      "PROGRAM: reason" and "Try 'PROGRAM --help'.", on standard error; exit status 2
//   unavailable    "PROGRAM: reason" alone, on standard error; exit status 2: a line that is right
//                  but asks for what this build leaves out (the help would not mend it)
//
// Help and version are answered before the program reads its own options, so a line that the
// program would refuse still gets them; an option the parser does not know, or one without its
// value, is refused even beside --help. No application object is needed: the window programs
// answer without a display.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "corvel/build_settings.h"

namespace corvel {

// What ends a command line before the program does anything else.
struct StandardReply {
  enum class Kind { Help, Version, Refusal };
  Kind kind = Kind::Refusal;
  std::string text;  // in the local 8-bit encoding, the arguments' own, ending in a line break
};

class StandardOptions {
 public:
  // Adds -h/--help and -v/--version to the parser. Made before the program's own options are
  // added, so that they head every program's list.
  StandardOptions(const char* program, QCommandLineParser& parser);

  // Parses the arguments (the program's name first); a reply ends the command line there.
  std::optional<StandardReply> Parse(const QStringList& arguments);

  // A line the parser took and the program does not, and why.
  StandardReply Refusal(const QString& reason) const;
  // A line asking for what this build leaves out: the reason alone, in one line.
  StandardReply Unavailable(const QString& reason) const;

 private:
  const char* program;
  QCommandLineParser& parser;
  const QCommandLineOption help;
  const QCommandLineOption version;
};

// Kept in this header so that it is compiled inside each program's own unit, whose Qt Core headers
// are parsed already, rather than as a unit of its own.
inline StandardOptions::StandardOptions(const char* program, QCommandLineParser& parser)
    : program(program),
      parser(parser),
      help({QStringLiteral("h"), QStringLiteral("help")},
           QStringLiteral("Shows this help and exits.")),
      version({QStringLiteral("v"), QStringLiteral("version")},
              QStringLiteral("Shows the program's version and exits.")) {
  parser.addOption(help);
  parser.addOption(version);
}

inline std::optional<StandardReply> StandardOptions::Parse(const QStringList& arguments) {
  if (!parser.parse(arguments)) return Refusal(parser.errorText());
  if (parser.isSet(help)) {
    // Without an application object the parser does not know the program's name.
    return StandardReply{StandardReply::Kind::Help,
                         parser.helpText()
                             .replace(QLatin1String("<executable_name>"), QLatin1String(program))
                             .toLocal8Bit()
                             .toStdString()};
  }
  if (parser.isSet(version)) {
    return StandardReply{StandardReply::Kind::Version,
                         std::string(program) + " " + std::string(build_settings::VERSION) + "\n"};
  }
  return std::nullopt;
}

inline StandardReply StandardOptions::Refusal(const QString& reason) const {
  return {StandardReply::Kind::Refusal, QStringLiteral("%1: %2\nTry '%1 --help'.\n")
                                            .arg(QLatin1String(program), reason)
                                            .toLocal8Bit()
                                            .toStdString()};
}

inline StandardReply StandardOptions::Unavailable(const QString& reason) const {
  return {StandardReply::Kind::Refusal,
          QStringLiteral("%1: %2\n").arg(QLatin1String(program), reason).toLocal8Bit().toStdString()};
}

// The reply as a program's command line: each program's struct names these actions Help, Version
// and Refuse, and keeps the text to print in output.
template <typename Line>
Line EndedWith(StandardReply reply) {
  Line line;
  switch (reply.kind) {
    case StandardReply::Kind::Help:
      line.action = Line::Action::Help;
      break;
    case StandardReply::Kind::Version:
      line.action = Line::Action::Version;
      break;
    case StandardReply::Kind::Refusal:
      line.action = Line::Action::Refuse;
      break;
  }
  line.output = std::move(reply.text);
  return line;
}

// The exit status of a refused command line.
inline constexpr int REFUSED_LINE_STATUS = 2;

// Answers a line the standard options ended: help and version on standard output (status 0), a
// refusal on standard error (REFUSED_LINE_STATUS). Nothing for a line the program goes on with.
template <typename Line>
std::optional<int> AnswerStandardReply(const Line& line) {
  if (line.action == Line::Action::Help || line.action == Line::Action::Version) {
    std::fputs(line.output.c_str(), stdout);
    return 0;
  }
  if (line.action == Line::Action::Refuse) {
    std::fputs(line.output.c_str(), stderr);
    return REFUSED_LINE_STATUS;
  }
  return std::nullopt;
}

}  // namespace corvel
