// corvel-history: the program's whole run, from its arguments to its exit status.
#pragma once

namespace corvel {

int RunHistoryProgram(int argc, char** argv);

}  // namespace corvel
