// corvel-station: the provisioning station's window.
#include "station_window/station_program.h"

int main(int argc, char* argv[]) {
  return corvel::RunStationProgram(argc, argv);
}
