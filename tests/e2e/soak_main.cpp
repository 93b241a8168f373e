// Fault soak: the window model with the Qt serial backend drives many exchanges in a row through
// a pseudo-terminal against tracker-sim, which draws a fault for its replies from a seed. Every
// exchange must end with exactly one outcome line and the right one; a reply lost to a fault
// must have been retransmitted for; descriptors and memory stay flat; Open/Close cycles leak
// nothing. Prints its figures; exits non-zero on any fault of the tool.
//
//   corvel_soak [--exchanges N] [--seed S] [--fault-rate P] [--cycles C]
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/config_dialog.h"
#include "serial/qt_serial_port.h"
#include "tests/e2e/real_time_driver.h"
#include "tests/support/headless_window.h"
#include "tests/support/log_lines.h"
#include "tests/support/tracker_sim_process.h"

namespace corvel::testing {
namespace {

using namespace std::chrono_literals;

struct Step {
  ControlId button;
  std::uint8_t code;
  std::string outcome;  // the one line that must follow the start line
};

// Twelve different codes in turn, so every frame on the line belongs to one exchange.
const std::vector<Step> STEPS = {
    {IDC_BTN_SET_DEVICE_ID, CMD_DEVICE_ID, "Write Device ID Success."},
    {IDC_BTN_SET_ADDR_PORT, CMD_SERVER_ADDR, "Write IP Addr And PORT Success."},
    {IDC_BTN_SET_INTERVAL, CMD_DATA_INTERVAL, "Set data interval Success."},
    {IDC_BTN_READ_INFO, CMD_READ_INFO, "IMEI:356938035643809"},
    {IDC_BTN_SET_APN, CMD_APN, "Set GPRS APN OK."},
    {IDC_BTN_SET_GPRS_LOGIN, CMD_GPRS_LOGIN, "Set GPRS User Name and Password OK."},
    {IDC_BTN_SET_PROTOCOL, CMD_PROTOCOL, "Set Protocol OK."},
    {IDC_BTN_SET_TIMEZONE, CMD_TIME_ZONE, "Set Time Zone OK."},
    {IDC_BTN_SET_PASSWORD, CMD_DEVICE_PASSWORD, "Set Device Password OK."},
    {IDC_BTN_SET_AUTH1, CMD_AUTH_NUMBER, "Set Auth Number OK."},
    {IDC_BTN_SET_DNS, CMD_DNS, "Set Server DNS and PORT OK."},
    {IDC_BTN_SET_MONITOR_MODE, CMD_MONITOR_MODE, "Set Monitor Mode OK."},
};

struct Options {
  int exchanges = 1000;
  int seed = 1;
  int faultRate = 30;
  int cycles = 1000;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (key == "--exchanges") o.exchanges = value;
    if (key == "--seed") o.seed = value;
    if (key == "--fault-rate") o.faultRate = value;
    if (key == "--cycles") o.cycles = value;
  }
  return o;
}

// Code of a frame line printed by tracker-sim ("-> AA 55 02 D2 ..."); -1 for other lines.
int CommandCode(const std::string& line) {
  if (line.rfind("-> AA 55 ", 0) != 0 || line.size() < 14) return -1;
  return std::stoi(line.substr(12, 2), nullptr, 16);
}

std::string FaultOf(const std::string& line) {
  const auto open = line.rfind('[');
  return open == std::string::npos ? "" : line.substr(open + 1, line.size() - open - 2);
}

// These faults always lose the reply they hit: it can never end an exchange.
bool LosesTheReply(const std::string& fault) {
  return fault == "silence" || fault == "bad-checksum" || fault == "wrong-echo";
}

// What the emulator's record says of each exchange.
struct OnTheLine {
  std::vector<int> commands;                 // frames received
  std::vector<std::string> firstReplyFault;  // "" for none, or none seen
  std::vector<bool> sawReply;
  std::vector<bool> answered;  // a reply that could end it was sent
};

// Assigns the emulator's lines to exchanges by code: consecutive exchanges never share one.
OnTheLine Assign(const std::vector<std::string>& simLines,
                 const std::vector<std::uint8_t>& sentCodes) {
  const std::size_t n = sentCodes.size();
  OnTheLine seen{std::vector<int>(n, 0), std::vector<std::string>(n), std::vector<bool>(n, false),
                 std::vector<bool>(n, false)};
  std::size_t at = 0;
  for (const auto& line : simLines) {
    const int code = CommandCode(line);
    if (code >= 0) {
      if (code != sentCodes[at] && at + 1 < n && code == sentCodes[at + 1]) ++at;
      if (code == sentCodes[at]) ++seen.commands[at];
    } else if (line.rfind("<- ", 0) == 0) {
      if (!seen.sawReply[at]) {
        seen.sawReply[at] = true;
        seen.firstReplyFault[at] = FaultOf(line);
      }
      if (!LosesTheReply(FaultOf(line))) seen.answered[at] = true;
    }
  }
  return seen;
}

int Run(const Options& o) {
  TrackerSimProcess sim({"--pace", "--random-faults", std::to_string(o.seed), "--fault-rate",
                         std::to_string(o.faultRate), "--delay-ms", "300"});
  if (!sim.Started()) {
    std::fprintf(stderr, "soak: tracker-sim did not start\n");
    return 2;
  }
  HeadlessWindow window;
  QtSerialPort port;
  ConfigDialog dialog(window, port, "corvel-config");
  window.SetTimerSink([&dialog](TimerId id) { dialog.OnTimer(id); });
  dialog.OnInitDialog();
  window.Type(IDC_EDIT_GPRS_USER, "soak");
  window.Type(IDC_EDIT_GPRS_PASS, "soak");
  window.Type(IDC_EDIT_DNS, "soak.example");
  window.Type(IDC_COMBO_PORT, sim.PortPath());
  dialog.OnClicked(IDC_BTN_OPEN_COM);
  if (dialog.PortHandle() == nullptr) {
    std::fprintf(stderr, "soak: cannot open %s\n", sim.PortPath().c_str());
    return 2;
  }
  RealTimeDriver driver(window);

  int wrong = 0;
  int fdsAfterHundred = 0;
  long rssAfterHundred = 0;
  std::vector<std::uint8_t> sentCodes;
  std::vector<bool> endedRight;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < o.exchanges; ++i) {
    const Step& step = STEPS[static_cast<std::size_t>(i) % STEPS.size()];
    dialog.OnClicked(step.button);
    sentCodes.push_back(step.code);
    const bool ended = driver.RunUntil([&] { return !dialog.Exchange().awaitingReply(); }, 25s);
    const auto lines = SplitLog(window.GetText(IDC_EDIT_LOG));
    const bool right =
        ended && lines.size() == 2 && lines[1] == step.outcome && window.Messages().empty();
    endedRight.push_back(right);
    if (!right) {
      ++wrong;
      std::fprintf(stderr, "soak: exchange %d (code %02X) ended with:", i, step.code);
      for (const auto& l : lines) std::fprintf(stderr, " [%s]", l.c_str());
      std::fprintf(stderr, "\n");
      window.ClearMessages();
    }
    if (i + 1 == 100) {
      fdsAfterHundred = OpenFileDescriptors();
      rssAfterHundred = ResidentKilobytes();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const int fdsAtEnd = OpenFileDescriptors();
  const long rssAtEnd = ResidentKilobytes();

  // The emulator prints a reply's record before it sends the reply, but its lines reach this
  // process through a pipe: wait until the record holds the reply that ended each exchange that
  // ended right. The bound only keeps a broken run from hanging.
  OnTheLine seen;
  const auto recorded = std::chrono::steady_clock::now();
  do {
    seen = Assign(sim.Lines(), sentCodes);
    bool complete = true;
    for (std::size_t i = 0; i < sentCodes.size(); ++i) {
      complete = complete && (!endedRight[i] || seen.answered[i]);
    }
    if (complete) break;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() - recorded < 30s);
  std::map<std::string, int> faultCounts;
  int unrepaired = 0;
  for (std::size_t i = 0; i < sentCodes.size(); ++i) {
    const std::string& fault = seen.firstReplyFault[i];
    faultCounts[fault.empty() ? "none" : fault]++;
    // These faults always lose the first reply: the tool must have asked again. (A split reply
    // is usually lost too, but a tick that comes late may read both halves together.)
    if (LosesTheReply(fault) && seen.commands[i] < 2) {
      ++unrepaired;
      std::fprintf(stderr, "soak: exchange %zu took a %s reply without retransmitting\n", i,
                   fault.c_str());
    }
  }

  // Open Com / Close Com cycles on the same line.
  const int fdsBeforeCycles = OpenFileDescriptors();
  const long rssBeforeCycles = ResidentKilobytes();
  int failedOpens = 0;
  for (int c = 0; c < o.cycles; ++c) {
    dialog.OnClicked(IDC_BTN_CLOSE_COM);
    dialog.OnClicked(IDC_BTN_OPEN_COM);
    if (dialog.PortHandle() == nullptr) ++failedOpens;
  }
  const int fdsAfterCycles = OpenFileDescriptors();
  const long rssAfterCycles = ResidentKilobytes();

  std::printf(
      "exchanges: %d in %.1f s (%.0f ms each), wrong or missing outcomes: %d, "
      "lost replies not retransmitted for: %d\n",
      o.exchanges, seconds, 1000.0 * seconds / o.exchanges, wrong, unrepaired);
  std::printf("first-reply faults:");
  for (const auto& [fault, count] : faultCounts) std::printf(" %s=%d", fault.c_str(), count);
  std::printf("\nfile descriptors: %d after 100, %d at the end\n", fdsAfterHundred, fdsAtEnd);
  std::printf("resident memory: %ld kB after 100, %ld kB at the end\n", rssAfterHundred, rssAtEnd);
  std::printf(
      "open/close cycles: %d, failed opens: %d, descriptors %d -> %d, memory %ld -> %ld kB\n",
      o.cycles, failedOpens, fdsBeforeCycles, fdsAfterCycles, rssBeforeCycles, rssAfterCycles);

  // AddressSanitizer keeps freed memory in quarantine, so resident memory only grows there;
  // that build leaves leaks to LeakSanitizer at exit.
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool MEMORY_IS_MEANINGFUL = false;
  std::printf("memory figures are not checked in a sanitizer build\n");
#else
  constexpr bool MEMORY_IS_MEANINGFUL = true;
#endif
  // The budget allows for this harness's own record of the emulator's lines.
  const bool fdsFlat = o.exchanges < 100 || fdsAtEnd == fdsAfterHundred;
  const bool rssFlat =
      !MEMORY_IS_MEANINGFUL || o.exchanges < 100 || rssAtEnd - rssAfterHundred < 1024;
  const bool cyclesClean = fdsAfterCycles == fdsBeforeCycles && failedOpens == 0 &&
                           (!MEMORY_IS_MEANINGFUL || rssAfterCycles - rssBeforeCycles < 1024);
  const bool ok = wrong == 0 && unrepaired == 0 && fdsFlat && rssFlat && cyclesClean;
  std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace corvel::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return corvel::testing::Run(corvel::testing::Parse(argc, argv));
}
