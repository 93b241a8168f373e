// Loading the PostgreSQL client library and the forty-odd libraries it links, every one bound at
// load, is a few milliseconds of the dynamic loader's time. A program whose command line names a
// postgresql:// history begins that on a thread of its own at the very start, so it overlaps the
// program's own start-up; Qt's driver then finds the library loaded. Nothing else is done there:
// no connection, no file touched.
#pragma once

namespace corvel {

// Does nothing unless an argument holds a postgresql:// DB string. Linux only: on Windows, before
// the application object exists, Qt places its plugins beside the folder of Qt6Core.dll (the
// package's qt.conf is read only later), a folder any program can fill; and loading the driver,
// libpq and OpenSSL there is some 20-70 ms of a process of about a second under Wine.
void PreloadPostgresClientFor(int argc, char** argv);

}  // namespace corvel
