/*
 * Turns the arguments into one ProvisionCommandLine. The standard options may end the parse with a
 * reply of their own; next come options this build cannot serve, and last the reader of the chosen
 * mode, which fills in the line. A reader returns nothing when it accepts and the reason when it
 * refuses. Every early end goes through EndedWith, so the caller gets the same type whatever
 * happened.
 */
#include "provision/provision_command_line.h"

#include <QCommandLineParser>

#include "command_line/standard_options.h"
#include "profile/settings_groups.h"
#include "provision/provision_modes.h"
#include "provision/provision_options.h"

namespace corvel {
namespace {

constexpr auto PROGRAM = "corvel-provision";

// Each byte becomes one character, so the texts passed here must stay within Latin-1. A UTF-8
// character typed into the help would come out as two or more wrong ones.
QString Latin(const char* text) {
  return QString::fromLatin1(text);
}

// Qt prints this right after its own "Usage: " line, and the seven leading spaces line the other
// forms up under it. The markers are filled in ParseProvisionCommandLine: %1 the profile keys, %2
// the history places, %3 the platform paragraph, %4 the kind of label printer. They go by number,
// not by place, so %4 may stand before %3. The limits, times and exit statuses are plain text
// here: a change to one of those in the code needs the same change in this text.
constexpr auto DESCRIPTION =
    "       corvel-provision --watch [--watch-dir DIR | --sockets FILE] [--include-present] "
    "[options] PROFILE\n"
    "       corvel-provision --learn-sockets FILE\n"
    "       corvel-provision --check PROFILE [--device-ids FILE]\n"
    "       corvel-provision --list-ports\n"
    "\n"
    "Configures many GPS trackers at once from one profile: each PORT is opened with the line "
    "settings of corvel-config (9600 baud, 8N1), asked for its IMEI (Read Info), then sent the "
    "profile's settings group by group, each as soon as the reply to the one before has "
    "arrived. A command is written again every 600 ms and given up after 20 s.\n"
    "\n"
    "PROFILE is an INI file with one [tracker] section (keys: %1). It holds passwords: keep "
    "it readable by you alone. No password is ever printed, reported or traced.\n"
    "\n"
    "Trackers sharing a device ID are one device to the tracking server: a device_id in PROFILE "
    "is for one tracker, and with several PORTs or --watch it is refused (status 2) unless "
    "--same-device-id says every tracker must have it. --device-ids FILE gives each tracker its "
    "own instead.\n"
    "\n"
    "A report line (JSON) per tracker goes to standard output or --report FILE; progress goes "
    "to standard error. Exit status: 0 every tracker configured or skipped, 1 any failed, 2 a "
    "usage, profile, device-ID file or history error (then no port is opened).\n"
    "\n"
    "Every session is recorded in the provisioning history, by default (new in this version; "
    "--no-history records nothing, as before): %2. A record holds a keyed fingerprint of the "
    "settings sent, never a password; corvel-history lists the records. --check and "
    "--list-ports touch no history.\n"
    "\n"
    "With --watch it is a provisioning station: no PORT is given; every tracker plugged in (a "
    "USB serial adapter appearing, or an entry appearing in --watch-dir DIR) is configured at "
    "once, each slot on its own, and a tracker left plugged is not configured again. The report "
    "lines add slot and started (UTC); --report FILE is appended to. Ctrl+C or SIGTERM ends the "
    "sessions still running as interrupted and prints the summary; exit status 0 when every "
    "session was configured or skipped (or there was none), 1 otherwise or when DIR is removed; "
    "2 when DIR does not exist or is not a folder, or the --sockets FILE is refused.\n"
    "\n"
    "Labels: with --label-printer NAME (%4) or --label-dir DIR every tracker "
    "configured gets a label (its IMEI as Code 128 and a QR code, its device ID, the profile, the "
    "date and the station), printed or written as DIR/<imei>.pdf, --label-size WxH millimetres "
    "(20 to 200 a side, default 62x29; a size the label does not fit is refused with status 2). "
    "The report line's label says printed, written or failed: <reason> (null without labels and "
    "for a tracker skipped or failed); it waits for the label 5 s at most, the ports never do. A "
    "failed label does not change the tracker's result or the exit status.\n"
    "\n"
    "--sockets FILE gives the hub's sockets the operator's labels: under [sockets], one LABEL = "
    "PLACE line each (LABEL 1-32 letters, digits, spaces, '-', '_' or '.'; PLACE as the station "
    "names the socket without it; whole-line comments start with # or ;). A tracker in a listed "
    "socket has LABEL as its slot in the report, the history and the progress lines. "
    "--learn-sockets FILE writes them: it asks for an adapter in the socket to call 1, records "
    "where it appears, then 2, and so on (a label typed first is used instead of the next number; "
    "an empty line, end of input or Ctrl+C ends), adds them to FILE (made with mode 600 when "
    "new) and sends nothing to any tracker. Exit status 0 when FILE was written, 1 when nothing "
    "was learned, 2 for a usage error or a FILE refused.\n"
    "\n"
    "%3";

// Where the history lives, and what this platform's build leaves out.
#ifdef Q_OS_WIN
constexpr auto HISTORY_PLACES =
    "an SQLite file (%LOCALAPPDATA%\\corvel-config\\history.sqlite, beside the journal and the "
    "key) or, shared by several stations, postgresql://[user@][host][:port]/dbname, over TLS with "
    "?sslmode=verify-full&sslrootcert=FILE (the password comes from "
    "%APPDATA%\\postgresql\\pgpass.conf, PGPASSWORD or a service file, never from the DB string)";
// Closes the help as a paragraph of its own, so unlike the other inserted texts it is made of full
// sentences with their full stops.
constexpr auto PLATFORM =
    "The station learns of USB serial adapters from the registry's serial-device map "
    "(HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM), where their drivers add and remove their COM "
    "ports; a slot is named by the adapter's place on the hub, else by its COM name. --watch-dir "
    "is not available in the Windows build (status 2). PORT is COM1..COMn.";
// Stands in brackets after "--label-printer NAME", so it is a bare phrase with no full stop.
constexpr auto LABEL_PRINTER = "a printer, as Windows lists its printers";
#else
// Both versions of this text finish a sentence of the help, which adds the full stop itself.
constexpr auto HISTORY_PLACES =
    "an SQLite file ($XDG_DATA_HOME/corvel-config/history.sqlite) or, shared by several "
    "stations, postgresql://[user@][host][:port]/dbname, over TLS with "
    "?sslmode=verify-full&sslrootcert=FILE (the password comes from ~/.pgpass, PGPASSWORD or a "
    "service file, never from the DB string)";
constexpr auto PLATFORM =
    "Without --watch-dir the station learns of USB serial adapters from udev's events: without a "
    "udev daemon (containers), only --watch-dir works. On Windows --watch-dir is refused and "
    "--label-printer names a Windows printer; PORT is COM1..COMn there.";
constexpr auto LABEL_PRINTER = "a CUPS queue";
#endif

// What this build leaves out, asked for whatever the mode (one line, status 2).
std::optional<QString> WhatThisBuildLacks(const ProvisionOptions& options,
                                          const QCommandLineParser& parser) {
  // An option given with an empty value still counts as set, so an empty --watch-dir is refused
  // here as well.
  if (!WATCHED_FOLDER_IN_THIS_BUILD && parser.isSet(options.watchDir)) {
    return QLatin1String(WATCHED_FOLDER_UNAVAILABLE);
  }
  return std::nullopt;
}

// The mode the line asks for, after what every mode shares.
std::optional<QString> ReadMode(const ProvisionOptions& options, const QCommandLineParser& parser,
                                const QStringList& arguments, ProvisionCommandLine& line) {
  // The order of these tests decides between modes given together. Listing ports and learning
  // sockets return before the shared options are read, since they accept none of them. --check
  // comes before the station, so a line with both --check and --watch is read as a check.
  if (parser.isSet(options.listPorts)) return ReadListPorts(arguments, line);
  if (parser.isSet(options.learnSockets)) return ReadLearnSockets(options, parser, line);
  line.deviceIds = parser.value(options.deviceIds);
  line.sameDeviceId = parser.isSet(options.sameDeviceId);
  line.quiet = parser.isSet(options.quiet);
  // The first refusal ends the reading. The line may be half filled by then, but the caller drops
  // it and keeps only the reason.
  if (auto refusal = options.history.Read(parser, line.history)) return refusal;
  // A check takes them as it takes the history's, and touches no label either.
  if (auto refusal = options.labels.Read(parser, line.labels)) return refusal;
  if (parser.isSet(options.check)) return ReadCheck(options, parser, line);
  // ReadWatch still refuses a line that has station options but no --watch.
  if (options.StationAsked(parser)) return ReadWatch(options, parser, line);
  // With no mode option left, the line is a run on the ports it names.
  return ReadPortsRun(options, parser, line);
}

}  // namespace

ProvisionCommandLine ParseProvisionCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // All four texts go in with one arg call, which replaces the markers in a single pass. Chained
  // calls would search the inserted texts again, and a percent sign followed by a digit in one of
  // them would be taken for a marker.
  parser.setApplicationDescription(Latin(DESCRIPTION)
                                       .arg(Latin(ProfileKeyList().c_str()), Latin(HISTORY_PLACES),
                                            Latin(PLATFORM), Latin(LABEL_PRINTER)));
  StandardOptions standard(PROGRAM, parser);
  const ProvisionOptions options;
  // The options have to be known to the parser before it parses, and isSet and value can be asked
  // only after that.
  options.AddTo(parser);
  if (auto reply = standard.Parse(arguments)) {
    return EndedWith<ProvisionCommandLine>(std::move(*reply));
  }
  if (const auto lacking = WhatThisBuildLacks(options, parser)) {
    return EndedWith<ProvisionCommandLine>(standard.Unavailable(*lacking));
  }
  // Starts out as Action::Refuse; a mode's reader sets another action only once all its checks
  // have passed.
  ProvisionCommandLine line;
  if (const auto refusal = ReadMode(options, parser, arguments, line)) {
    return EndedWith<ProvisionCommandLine>(standard.Refusal(*refusal));
  }
  return line;
}

}  // namespace corvel
