// Window tests run on the offscreen platform, chosen before the application exists: ctest lists
// the tests by running this program when the tests run (discovery at test time) and then runs
// each, and both work on a machine without a display.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
