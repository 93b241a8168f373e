// corvel-provision: one profile, many trackers on many ports at once. main() is one call to
// RunProvisionProgram. Qt Core, the platform's serial port and Qt SQL: no display is ever needed.
#pragma once

namespace corvel {

// 0 every tracker configured (or --check / --list-ports / --help done), 1 any tracker failed,
// 2 a usage, profile or device-ID file error, reported before any port is opened.
int RunProvisionProgram(int argc, char** argv);

}  // namespace corvel
