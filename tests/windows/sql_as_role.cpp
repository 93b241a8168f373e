// sql_as_role.exe HOST PORT DATABASE ROLE OPTIONS STATEMENT...: what a station's role may do
// with Qt's PostgreSQL driver on Windows, whatever the station's programs would do. OPTIONS are
// libpq's, as Qt's driver takes them (NAME=VALUE;...). Each statement is run on its own and
// answered with one line: "ok N" (rows affected) or "refused: " and the server's words. Exit
// status 0 when connected, 1 when not.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 7) {
    std::fprintf(stderr, "usage: sql_as_role HOST PORT DATABASE ROLE OPTIONS STATEMENT...\n");
    return 2;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
    db.setHostName(arguments[1]);
    db.setPort(arguments[2].toInt());
    db.setDatabaseName(arguments[3]);
    db.setUserName(arguments[4]);
    db.setConnectOptions(arguments[5]);
    if (!db.open()) {
      std::printf("not connected: %s\n", qPrintable(db.lastError().text()));
      return 1;
    }
    for (const QString& statement : arguments.mid(6)) {
      QSqlQuery query(db);
      if (query.exec(statement)) {
        std::printf("ok %d\n", query.numRowsAffected());
      } else {
        std::printf("refused: %s\n", qPrintable(query.lastError().databaseText().simplified()));
      }
    }
  }
  QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
  return 0;
}
