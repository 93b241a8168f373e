// The station alone, as corvel-provision.exe --watch runs it on Windows: no history, Read Info
// only, trackers present at the start left alone. Says "ready" on standard error once it
// watches, then runs until it is ended. For bench/windows/station-plug-latency.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "station/station.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  corvel::Station station(corvel::StationPlan{});
  std::string error;
  if (!station.Start(error)) {
    std::fprintf(stderr, "station-plug-host: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  return QCoreApplication::exec();
}
