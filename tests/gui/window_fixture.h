// The real window on a memory port, initialised and shown, plus a watcher for modal boxes: every
// test that opens one hands it to the watcher, which inspects and closes it from a timer.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "framework/config_app.h"
#include "tests/support/fake_port_lister.h"
#include "tests/support/memory_port.h"

namespace corvel::testing {

inline constexpr char APP_NAME[] = "corvel-config";

template <typename W>
W* ControlAs(ConfigWindow& window, ControlId id) {
  return qobject_cast<W*>(window.Control(id));
}

// Calls `onBox` with the first modal dialog that opens, then closes it unless `onBox` did.
// `ready` (optional) holds the box open until it returns true or the deadline passes.
class ModalWatcher {
 public:
  using Inspect = std::function<void(QDialog&)>;

  explicit ModalWatcher(Inspect onBox, std::function<bool()> ready = {})
      : onBox(std::move(onBox)), ready(std::move(ready)) {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start();
    deadline.start();
  }

  bool Seen() const { return seen; }
  bool TimedOut() const { return timedOut; }

 private:
  void Poll() {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    const bool late = deadline.elapsed() > 5000;
    if (ready && !ready() && !late) return;
    timedOut = late;
    timer.stop();
    seen = true;
    onBox(*box);
    if (box->isVisible()) box->done(QDialog::Accepted);
  }

  Inspect onBox;
  std::function<bool()> ready;
  QTimer timer;
  QElapsedTimer deadline;
  bool seen = false;
  bool timedOut = false;
};

class WindowTest : public ::testing::Test {
 public:
  void SetUp() override { Start({}); }

  void Start(StartOptions options) {
    Show(std::move(options));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }
  // The window made, initialised and shown; the event loop has not run yet.
  void Show(StartOptions options) {
    app.reset();
    app = std::make_unique<ConfigApp>(port, systemPorts, APP_NAME, std::move(options));
    app->Initialise();
    // What the run does right after the first paint.
    app->ListSystemPorts();
    Window().show();
    QApplication::setActiveWindow(&Window());
  }

  ConfigWindow& Window() { return app->Window(); }
  ConfigDialog& Model() { return app->Model(); }
  QWidget* Control(ControlId id) { return Window().Control(id); }
  template <typename W>
  W* As(ControlId id) {
    return ControlAs<W>(Window(), id);
  }
  // Keys go where a user's keys go: to the widget that has the focus.
  QWidget* Focus() { return QApplication::focusWidget(); }
  void Type(ControlId id, const QString& text) {
    Control(id)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(Focus(), text);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus() != nullptr ? Focus() : &Window(), key, modifiers);
  }

  MemoryPort port;
  // No ports on the system unless a test plugs some in.
  FakePortLister systemPorts;

 private:
  std::unique_ptr<ConfigApp> app;
};

}  // namespace corvel::testing
