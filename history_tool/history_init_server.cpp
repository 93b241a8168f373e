/*
 * Sets up a history for its owner: reads the place, opens it with Initialise, and on PostgreSQL
 * puts the guard up and then gives the roles their rights. Each step needs the one before, and the
 * first failure ends the run through StopHistoryRun.
 */
#include "history_tool/history_init_server.h"

#include <cstdio>

#include "history/history_database.h"
#include "history_tool/history_refusal.h"

namespace corvel {

int RunInitServer(const HistoryCommandLine& line) {
  std::string error;
  const auto place = ParseHistoryPlace(line.db, error);
  if (!place) return StopHistoryRun(error);
  // Roles are checked against the kind of place before the database is opened, so a refused
  // command line changes nothing.
  if (place->kind != HistoryPlace::Kind::Postgres && !line.grants.isEmpty()) {
    return StopHistoryRun("--grant is for a PostgreSQL history: an SQLite file has no roles");
  }
  if (place->kind != HistoryPlace::Kind::Postgres && !line.readers.isEmpty()) {
    return StopHistoryRun("--grant-read is for a PostgreSQL history: an SQLite file has no roles");
  }
  HistoryDatabase database(*place, HistoryDatabase::Use::Listing);
  const HistoryOpenResult opened = database.Opened(HistoryDatabase::Opening::Initialise);
  // Every outcome but Ready returns, so the code below works on an open history.
  switch (opened.outcome) {
    case OpenOutcome::Ready:
      break;
    case OpenOutcome::NeedsOwner:
      return StopHistoryRun(opened.error +
                            " (run corvel-history --init-server as the database's owner)");
    case OpenOutcome::Unreachable:
    case OpenOutcome::Refused:
      return StopHistoryRun(opened.error);
  }
  if (place->kind == HistoryPlace::Kind::Postgres) {
    // The guard again: a trigger someone dropped comes back.
    if (!database.Guard(error)) return StopHistoryRun(error);
    // Roles are granted one by one and each is reported once its grant succeeds, so after a
    // failure the lines printed show how far the run got.
    for (const QString& role : line.grants) {
      if (!database.Grant(role, error)) return StopHistoryRun(error);
      std::printf("%s may record in %s\n", qPrintable(role), qPrintable(place->Text()));
    }
    for (const QString& role : line.readers) {
      if (!database.GrantRead(role, error)) return StopHistoryRun(error);
      std::printf("%s may read %s\n", qPrintable(role), qPrintable(place->Text()));
    }
  }
  // An SQLite history comes here straight from opening; the guard and the grants are PostgreSQL's
  // alone.
  std::printf("the history %s is ready: schema version %d, records append-only\n",
              qPrintable(place->Text()), database.Version());
  return 0;
}

}  // namespace corvel
