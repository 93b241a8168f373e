/*
 * Hands the process arguments to RunHistoryProgram and exits with its result.
 */
#include "history/history_program.h"

int main(int argc, char** argv) {
  return corvel::RunHistoryProgram(argc, argv);
}
