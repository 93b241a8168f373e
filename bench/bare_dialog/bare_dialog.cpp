// The yardstick: a plain QDialog with 75 widgets of the same kinds as the configuration window
// (18 buttons, 13 check boxes, 18 edits, 3 combo boxes, labels and group boxes), the same font,
// and a 100 ms timer that does nothing. CORVEL_EXIT_AFTER_SHOW=1 prints the wall-clock time once
// the first frame is painted ("SHOWN <ns>") and quits, as corvel-config-first-paint does.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {

class BareDialog : public QDialog {
 public:
  BareDialog() {
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    setFont(QFont(QStringLiteral("宋体"), 10));
    setWindowTitle(QStringLiteral("Bare Dialog"));
    setFixedSize(713, 583);
    int n = 0;
    auto place = [&n](QWidget* w) {
      w->setGeometry(10 + (n % 5) * 140, 10 + (n / 5) * 36, 130, 28);
      ++n;
    };
    for (int i = 0; i < 8; ++i) place(new QGroupBox(QStringLiteral("Group %1").arg(i), this));
    for (int i = 0; i < 15; ++i) place(new QLabel(QStringLiteral("Label %1：").arg(i), this));
    for (int i = 0; i < 18; ++i) place(new QPushButton(QStringLiteral("Set"), this));
    for (int i = 0; i < 13; ++i) place(new QCheckBox(this));
    for (int i = 0; i < 18; ++i) place(new QLineEdit(QStringLiteral("1440"), this));
    for (int i = 0; i < 3; ++i) {
      auto* combo = new QComboBox(this);
      combo->setEditable(true);
      for (int k = 1; k <= 23; ++k) combo->addItem(QStringLiteral("COM%1").arg(k));
      place(combo);
    }
    timer.start(100);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QDialog::paintEvent(event);
    if (reported || qEnvironmentVariableIntValue("CORVEL_EXIT_AFTER_SHOW") != 1) return;
    reported = true;
    // The controls paint after the dialog, in the same pass: it is over when the loop next turns.
    // Posted as corvel-config-first-paint posts it.
    QCoreApplication::postEvent(this, new QEvent(FRAME_PAINTED), Qt::HighEventPriority);
  }

  bool event(QEvent* event) override {
    if (event->type() != FRAME_PAINTED) return QDialog::event(event);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("SHOWN %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    reject();
    return true;
  }

 private:
  static constexpr QEvent::Type FRAME_PAINTED = QEvent::User;
  QTimer timer{this};
  bool reported = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  BareDialog dialog;
  dialog.exec();
  return 0;
}
