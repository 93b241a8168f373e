/*
 * Runs the terminal session that names sockets. It reads the names already in the file and checks
 * that the file can be written, then the event loop feeds one SocketLearner from two sides:
 * adapters being plugged in and lines being typed. An empty line, the end of input and an
 * interrupt all just quit the loop, so the names are written in one place, after it.
 */
#include "provision/learn_sockets_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "provision/interrupts.h"
#include "provision/typed_lines.h"
#include "station/adapter_watch.h"
#include "station/socket_learner.h"
#include "station/socket_names_file.h"

namespace corvel {
namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOTHING_LEARNED = 1;
constexpr int EXIT_REFUSED = 2;

void Say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The early return covers text of blanks alone, which has no last character to measure to. For "
// A 1 " first is 2 and the last is 4, so three characters, "A 1", are kept.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int LearnSockets(const ProvisionCommandLine& line) {
  const QString path = line.sockets;
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  const SocketNamesFile file = ReadSocketNamesFile(path, true);
  if (!file.read.Ok()) {
    Say(file.read.error);
    return EXIT_REFUSED;
  }
  // Said before the operator plugs sixteen adapters, not after.
  const QFileInfo where(path);
  // A file that does not exist yet is judged by its folder alone; an existing one must be writable
  // itself as well.
  if (!QFileInfo(where.absolutePath()).isWritable() || (where.exists() && !where.isWritable())) {
    Say("corvel-provision: cannot write " + shown + ": permission denied");
    return EXIT_REFUSED;
  }

  SocketLearner learner(file.read.names);
  std::unique_ptr<SlotWatch> watch = SystemAdapterWatch();
  watch->onPlugged = [&learner](const PluggedEntry& entry) {
    Say(learner.Plugged(entry.slot).line);
    Say(learner.Prompt());
  };
  watch->onNotice = [](const std::string& notice) { Say("corvel-provision: " + notice); };
  std::string error;
  if (!watch->Start(false, error)) {
    Say("corvel-provision: " + error);
    return EXIT_REFUSED;
  }
  const std::size_t known = file.read.names.Entries().size();
  Say("corvel-provision: naming the sockets in " + shown +
      (known == 0 ? std::string() : " (" + std::to_string(known) + " named already)") +
      "; adapters plugged in now are not opened");
  Say(learner.Prompt());

  TypedLines typed;
  typed.onLine = [&learner](std::optional<std::string> text) {
    const std::string label = text ? Trimmed(*text) : std::string();
    if (label.empty()) {
      QCoreApplication::quit();
      return;
    }
    // A refused label does not end the session: the problem is told and the prompt comes again.
    if (const auto problem = learner.Type(label)) Say(*problem);
    Say(learner.Prompt());
  };
  typed.Start();
  // Quitting the loop instead of ending the process is what lets names learned before Ctrl+C reach
  // the file.
  CatchInterrupts(typed, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();

  const auto& learned = learner.Learned();
  if (learned.empty()) {
    Say("corvel-provision: no socket learned; " + shown + " is left as it was");
    return EXIT_NOTHING_LEARNED;
  }
  if (!WriteSocketNamesFile(path, file.text, learned, error)) {
    Say("corvel-provision: " + error);
    return EXIT_NOTHING_LEARNED;
  }
  Say("corvel-provision: " + std::to_string(learned.size()) + " socket(s) named in " + shown);
  return EXIT_WRITTEN;
}

}  // namespace corvel
