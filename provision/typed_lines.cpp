#include "provision/typed_lines.h"

#include <mutex>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace corvel {
namespace {

// Raw reads rather than the C library's stream, whose lock a reader blocked at exit would hold.
long ReadInput(char* buffer, unsigned size) {
#ifdef _WIN32
  return _read(0, buffer, size);
#else
  return static_cast<long>(::read(STDIN_FILENO, buffer, size));
#endif
}

}  // namespace

struct TypedLines::Gate {
  std::mutex mutex;
  TypedLines* receiver = nullptr;  // none once the object is gone

  // Posts to the receiver's thread while it exists; false once it is gone.
  bool Post(std::optional<std::string> line) {
    const std::lock_guard<std::mutex> hold(mutex);
    if (receiver == nullptr) return false;
    TypedLines* to = receiver;
    QMetaObject::invokeMethod(
        to, [to, line = std::move(line)]() mutable { to->Take(std::move(line)); },
        Qt::QueuedConnection);
    return true;
  }
};

TypedLines::TypedLines(QObject* parent) : QObject(parent), gate(std::make_shared<Gate>()) {
  gate->receiver = this;
}

TypedLines::~TypedLines() {
  const std::lock_guard<std::mutex> hold(gate->mutex);
  gate->receiver = nullptr;
}

void TypedLines::Start() {
  std::thread([gate = gate] {
    std::string pending;
    char buffer[256];
    for (;;) {
      const long got = ReadInput(buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!gate->Post(std::move(line))) return;
      }
    }
    if (!pending.empty() && !gate->Post(std::move(pending))) return;
    gate->Post(std::nullopt);
  }).detach();
}

void TypedLines::Take(std::optional<std::string> line) {
  if (onLine) onLine(std::move(line));
}

}  // namespace corvel
