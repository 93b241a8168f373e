// The yardstick for corvel-station's start-up: a plain QMainWindow with a menu bar, a tool bar
// and as many plain widgets (labels, a few buttons, a text pane) as the station window has at
// its first paint. CORVEL_EXIT_AFTER_SHOW=1 prints "SHOWN <ns>" at the first paint and quits.
//
//   bare_main_window WIDGETS
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class BareMainWindow : public QMainWindow {
 public:
  explicit BareMainWindow(int widgets) {
    setWindowTitle(QStringLiteral("Bare Main Window"));
    menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
    addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Action"));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->addWidget(new QPlainTextEdit(central));
    for (int i = 0; i < 4; ++i)
      column->addWidget(new QPushButton(QStringLiteral("Button"), central));
    // The rest are labels, up to the station window's count.
    const int made = static_cast<int>(findChildren<QWidget*>().size()) + 1;
    for (int i = made; i < widgets; ++i)
      column->addWidget(new QLabel(QStringLiteral("Label %1").arg(i), central));
    setCentralWidget(central);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (reported || qEnvironmentVariableIntValue("CORVEL_EXIT_AFTER_SHOW") != 1) return;
    reported = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("SHOWN %lld\nWIDGETS %lld\n",
                static_cast<long long>(std::chrono::nanoseconds(now).count()),
                static_cast<long long>(findChildren<QWidget*>().size() + 1));
    std::fflush(stdout);
    QTimer::singleShot(0, this, &QWidget::close);
  }

 private:
  bool reported = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  BareMainWindow window(argc > 1 ? std::atoi(argv[1]) : 40);
  window.showMaximized();
  return QApplication::exec();
}
