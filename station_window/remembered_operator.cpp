/*
 * Keeps one name under one settings key, opening the settings anew for each call; a missing key
 * reads as empty.
 */
#include "station_window/remembered_operator.h"

#include "station_window/station_settings.h"

namespace corvel {
namespace {

const QString OPERATOR_KEY = QStringLiteral("operator/name");

}  // namespace

QString RememberedOperator() {
  return StationSettings().value(OPERATOR_KEY).toString();
}

void RememberOperator(const QString& name) {
  StationSettings().setValue(OPERATOR_KEY, name);
}

}  // namespace corvel
