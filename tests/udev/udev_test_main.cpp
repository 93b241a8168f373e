// The udev tier's tests: the testbed first, before Qt or anything else can start a thread (it
// sets UMOCKDEV_DIR); then the application whose event loop the mocked trackers and the
// station's output share. With widgets, the window runs on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/udev/mock_adapters.h"

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char** argv) {
  std::string error;
  if (!corvel::testing::MockAdapters::Prepare(error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
#ifdef QT_WIDGETS_LIB
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
