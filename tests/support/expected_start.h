// What the window shows right after start, for the tests of either host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/control_ids.h"
#include "corvel/build_settings.h"

namespace corvel::testing {

// Pairs control ids with the text each should hold after start, in a new vector for each call. The
// device ID and device password are taken from the build settings, so they follow the build's
// values; the other texts are fixed here and have to change together with the dialog's defaults.
inline std::vector<std::pair<ControlId, std::string>> ExpectedStartTexts() {
  return {
      {IDC_COMBO_PORT, "COM1"},
      {IDC_EDIT_DEVICE_ID, std::string(build_settings::DEFAULT_DEVICE_ID)},
      {IDC_EDIT_SERVER_PORT, "9903"},
      {IDC_EDIT_INTERVAL, "1440"},
      {IDC_EDIT_START_TIME, "540"},
      {IDC_EDIT_APN, "cmnet"},
      {IDC_EDIT_GPRS_USER, ""},
      {IDC_EDIT_GPRS_PASS, ""},
      {IDC_EDIT_TIMEZONE, "8"},
      {IDC_EDIT_DEVICE_PASSWORD, std::string(build_settings::DEFAULT_DEVICE_PASSWORD)},
      {IDC_EDIT_AUTH1, ""},
      {IDC_EDIT_AUTH2, ""},
      {IDC_EDIT_AUTH3, ""},
      {IDC_EDIT_DNS, ""},
      {IDC_EDIT_DNS_PORT, "0"},
      {IDC_COMBO_PROTOCOL, "TCP"},
      {IDC_COMBO_MONITOR_MODE, "ALL MONITOR"},
      {IDC_EDIT_LOG, ""},
  };
}

}  // namespace corvel::testing
