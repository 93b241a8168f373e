/*
 * Hands the arguments to the preload, then returns RunHistoryProgram's status.
 */
#include "history_tool/history_program.h"
#include "history/postgres_preload.h"

int main(int argc, char** argv) {
  corvel::PreloadPostgresClientFor(argc, argv);
  return corvel::RunHistoryProgram(argc, argv);
}
