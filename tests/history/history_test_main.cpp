#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/history/journal_writer.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (corvel::IsJournalWriter()) return corvel::RunAsJournalWriter();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
