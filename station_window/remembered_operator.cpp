#include "station_window/remembered_operator.h"

#include <QSettings>

namespace corvel {
namespace {

const QString OPERATOR_KEY = QStringLiteral("operator/name");

QSettings StationSettings() {
  return QSettings(QStringLiteral("corvel-config"), QStringLiteral("corvel-station"));
}

}  // namespace

QString RememberedOperator() {
  return StationSettings().value(OPERATOR_KEY).toString();
}

void RememberOperator(const QString& name) {
  StationSettings().setValue(OPERATOR_KEY, name);
}

}  // namespace corvel
