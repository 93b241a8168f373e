/*
 * Registers the help and version options on a program's parser and decides whether they, or a
 * parse error, end the command line. The constructor has to run before Parse, which looks up both
 * options. Parse hands back finished text for the caller to print, or nothing when the program
 * goes on.
 */
#include "command_line/standard_options.h"

#include "corvel/build_settings.h"

namespace corvel {

// The parser and the program's name are kept by reference and pointer, so both must outlive this
// object.
StandardOptions::StandardOptions(const char* program, QCommandLineParser& parser)
    : program(program),
      parser(parser),
      help({QStringLiteral("h"), QStringLiteral("help")},
           QStringLiteral("Shows this help and exits.")),
      version({QStringLiteral("v"), QStringLiteral("version")},
              QStringLiteral("Shows the program's version and exits.")) {
  parser.addOption(help);
  parser.addOption(version);
}

std::optional<StandardReply> StandardOptions::Parse(const QStringList& arguments) {
  // Unlike process(), parse() neither prints nor exits, which leaves the error to be returned as a
  // reply.
  if (!parser.parse(arguments)) return Refusal(parser.errorText());
  if (parser.isSet(help)) {
    // Without an application object the parser does not know the program's name.
    return StandardReply{StandardReply::Kind::Help,
                         parser.helpText()
                             .replace(QLatin1String("<executable_name>"), QLatin1String(program))
                             .toLocal8Bit()
                             .toStdString()};
  }
  // Help was tested first, so it wins when both options are given.
  if (parser.isSet(version)) {
    return StandardReply{StandardReply::Kind::Version,
                         std::string(program) + " " + std::string(build_settings::VERSION) + "\n"};
  }
  return std::nullopt;
}

StandardReply StandardOptions::Refusal(const QString& reason) const {
  return {StandardReply::Kind::Refusal, QStringLiteral("%1: %2\nTry '%1 --help'.\n")
                                            .arg(QLatin1String(program), reason)
                                            .toLocal8Bit()
                                            .toStdString()};
}

}  // namespace corvel
