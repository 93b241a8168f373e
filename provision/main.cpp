// corvel-provision: configures many GPS trackers at once from one profile.
#include "provision/provision_program.h"

int main(int argc, char* argv[]) {
  return corvel::RunProvisionProgram(argc, argv);
}
