// The labels are drawn with Qt's fonts and PDF writer: a QGuiApplication on the offscreen
// platform, chosen before the application exists, as the programs do.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
