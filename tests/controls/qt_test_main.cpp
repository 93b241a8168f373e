// Widget tests run without a display: the platform must be chosen before the application
// exists, and the window's font is set the way the host sets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
  QApplication::setFont(QFont(QStringLiteral("宋体"), 10));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
