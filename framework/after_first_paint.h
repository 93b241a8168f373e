// Runs a piece of work once a widget has been painted for the first time, from the event loop
// right after that paint: what can wait does not hold up the window's first appearance.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>

namespace corvel {

class AfterFirstPaint final : public QObject {
 public:
  AfterFirstPaint(QObject& watched, std::function<void()> work)
      : QObject(&watched), work(std::move(work)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        work();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> work;
};

// `work` runs once, after `widget`'s first paint; nothing happens if the widget goes first.
inline void RunAfterFirstPaint(QObject& widget, std::function<void()> work) {
  new AfterFirstPaint(widget, std::move(work));
}

}  // namespace corvel
