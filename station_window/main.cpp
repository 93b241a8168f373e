// corvel-station: the provisioning station's window.
#include "history/postgres_preload.h"
#include "station_window/station_program.h"

int main(int argc, char* argv[]) {
  corvel::PreloadPostgresClientFor(argc, argv);
  return corvel::RunStationProgram(argc, argv);
}
