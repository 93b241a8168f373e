// corvel-provision: configures many GPS trackers at once from one profile.
#include "history/postgres_preload.h"
#include "provision/provision_program.h"

int main(int argc, char* argv[]) {
  corvel::PreloadPostgresClientFor(argc, argv);
  return corvel::RunProvisionProgram(argc, argv);
}
