/*
 * Turns the command line into SimOptions in one pass from left to right. Flags take one argument;
 * the other options also consume the argument after them. The first bad argument ends the pass
 * with an error text, and the one rule that spans two options is checked after the loop. Nothing
 * is applied here: the caller tests the error, then help, and only then hands the options to the
 * emulator.
 */
#include "tools/tracker-sim/sim_options.h"

#include <charconv>

#include "protocol/commands.h"

namespace corvel::sim {
namespace {

// Accepts plain decimal digits only, and the whole text must be used up: "12x", "-1", "+1" and the
// empty text give nullopt, as does 4294967296, which no longer fits 32 bits.
std::optional<std::uint32_t> Number(std::string_view text) {
  std::uint32_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// KIND or KIND:COUNT.
bool ParseFaultOption(std::string_view value, SimOptions& o) {
  // Without a colon, find gives npos and substr(0, npos) is the whole text, so both forms share
  // this lookup.
  const auto colon = value.find(':');
  const auto fault = ParseFault(value.substr(0, colon));
  if (!fault) return false;
  if (colon == std::string_view::npos) {
    o.everyFault = *fault;
    return true;
  }
  // "noise:3" queues three faulty replies; "noise:" fails because its count is empty. This form
  // leaves everyFault alone, so one command line may give both.
  const auto count = Number(value.substr(colon + 1));
  if (!count) return false;
  o.nextFault = *fault;
  o.nextFaultCount = *count;
  return true;
}

bool IsImei(std::string_view text) {
  if (text.size() != IMEI_LENGTH) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const char* const SIM_USAGE =
    "Usage: tracker-sim [options]\n"
    "Emulates the GPS tracker on a pseudo-terminal. The first line printed is PORT <path>.\n"
    "  --imei DIGITS          IMEI for Read Info (15 digits)\n"
    "  --fault KIND           put a fault on every reply\n"
    "  --fault KIND:COUNT     put a fault on the next COUNT replies\n"
    "                         KIND: silence noise bad-checksum wrong-echo split delay none\n"
    "  --random-faults SEED   draw faults at random from SEED\n"
    "  --fault-rate PERCENT   share of replies a random fault hits (default 20)\n"
    "  --delay-ms N           pause of the delay fault (default 500)\n"
    "  --hangup-after N       close the line after the N-th reply\n"
    "  --back-after-ms M      then open a new line after M ms (a new PORT line)\n"
    "  --link PATH            keep a symbolic link PATH to the current line, made once the line\n"
    "                         is ready (a tracker plugged into a watched folder)\n"
    "  --unplug-after-ms N    N ms after the line opened, unplug: remove the link, then close\n"
    "                         the line for good (SIGUSR1 unplugs at once)\n"
    "  --pace                 act at the line's speed (9600 baud, 8N1): a reply starts once the\n"
    "                         command's bytes would have arrived, and goes out byte by byte\n"
    "  --quiet                print only PORT lines\n"
    "  --show-secrets         print passwords in the clear\n"
    "  --help                 this text\n";

ParsedOptions ParseSimOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  SimOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The next argument is taken as the value whatever it looks like: "--link --quiet" makes
    // "--quiet" the path.
    const bool hasValue = i + 1 < args.size();
    const std::string_view value = hasValue ? args[i + 1] : std::string_view{};
    // Returns a copy of parsed, so options read before the bad argument remain in the result
    // beside the error.
    auto fail = [&](std::string_view why) {
      parsed.error = std::string(arg) + ": " + std::string(why);
      return parsed;
    };
    // A missing value and a malformed one both come back as nullopt, so the numeric options need a
    // single check.
    auto number = [&]() { return hasValue ? Number(value) : std::nullopt; };

    if (arg == "--help") {
      // Parsing goes on after --help, so a bad argument behind it still yields an error.
      o.help = true;
    } else if (arg == "--pace") {
      o.pace = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--show-secrets") {
      o.showSecrets = true;
    } else if (arg == "--imei") {
      if (!hasValue || !IsImei(value)) return fail("needs exactly 15 digits");
      o.imei = value;
      ++i;
    } else if (arg == "--fault") {
      if (!hasValue || !ParseFaultOption(value, o)) return fail("needs KIND or KIND:COUNT");
      ++i;
    } else if (arg == "--link") {
      if (!hasValue || value.empty()) return fail("needs a path");
      o.link = value;
      ++i;
    } else if (arg == "--random-faults" || arg == "--fault-rate" || arg == "--delay-ms" ||
               arg == "--hangup-after" || arg == "--back-after-ms" || arg == "--unplug-after-ms") {
      const auto n = number();
      if (!n) return fail("needs a whole number");
      if (arg == "--random-faults") o.randomSeed = *n;
      if (arg == "--fault-rate") {
        if (*n > 100) return fail("is a percentage, 0 to 100");
        o.faultRatePercent = *n;
      }
      if (arg == "--delay-ms") o.delay = std::chrono::milliseconds(*n);
      if (arg == "--hangup-after") o.hangUpAfter = *n;
      if (arg == "--back-after-ms") o.backAfter = std::chrono::milliseconds(*n);
      if (arg == "--unplug-after-ms") o.unplugAfter = std::chrono::milliseconds(*n);
      // Steps over the value, which would otherwise be read as an option of its own.
      ++i;
    } else {
      return fail("unknown option");
    }
  }
  // Checked after the loop so that the two options may come in either order. An explicit
  // "--hangup-after 0" counts as not given.
  if (o.backAfter && o.hangUpAfter == 0) parsed.error = "--back-after-ms needs --hangup-after";
  return parsed;
}

}  // namespace corvel::sim
