// Lines typed on standard input, handed to the event loop one at a time; end of input as none.
// A read blocks, so a thread of its own reads and posts each line to this object's thread. The
// thread is left blocked when the object goes (nothing in a portable program can wake a read
// on a console); what it reads afterwards is dropped, and the process ends it on exit.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvel {

class TypedLines final : public QObject {
  Q_OBJECT

 public:
  explicit TypedLines(QObject* parent = nullptr);
  ~TypedLines() override;

  // Begins reading; each line (without its line end) comes to onLine, then none at the end.
  void Start();

  std::function<void(std::optional<std::string> line)> onLine;

 private:
  struct Gate;
  void Take(std::optional<std::string> line);

  std::shared_ptr<Gate> gate;
};

}  // namespace corvel
