// corvel-config: the configuration window for a GPS tracker on a serial port.
#include "framework/program.h"

int main(int argc, char* argv[]) {
  return corvel::RunConfigProgram(argc, argv);
}
