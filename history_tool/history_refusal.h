// How each of corvel-history's runs stops short: one line "corvel-history: reason" on standard
// error, and status 2 (a usage error, or a history, key or label that cannot be used).
#pragma once

#include <cstdio>
#include <string>

namespace corvel {

inline constexpr int HISTORY_NOT_DONE = 2;

inline int StopHistoryRun(const std::string& reason) {
  std::fprintf(stderr, "corvel-history: %s\n", reason.c_str());
  return HISTORY_NOT_DONE;
}

}  // namespace corvel
