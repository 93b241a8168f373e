#include "app/accessible_names.h"

#include <algorithm>
#include <array>

namespace corvel {
namespace {

struct NamedControl {
  ControlId id;
  std::string_view name;
};

// The IP address control's four fields are named after it, ", octet 1" to ", octet 4".
// clang-format off
constexpr std::array NAMES = {
    NamedControl{IDC_COMBO_PORT,           "Serial port"},
    NamedControl{IDC_BTN_SET_DEVICE_ID,    "Set device ID"},
    NamedControl{IDC_CHK_DEVICE_ID,        "Include device ID in Set All Select"},
    NamedControl{IDC_EDIT_DEVICE_ID,       "Device ID"},
    NamedControl{IDC_BTN_SET_ADDR_PORT,    "Set server address and port"},
    NamedControl{IDC_CHK_ADDR_PORT,        "Include server address and port in Set All Select"},
    NamedControl{IDC_IPADDR_SERVER,        "Server IP address"},
    NamedControl{IDC_EDIT_SERVER_PORT,     "Server port"},
    NamedControl{IDC_BTN_SET_INTERVAL,     "Set data interval"},
    NamedControl{IDC_CHK_INTERVAL,         "Include data interval in Set All Select"},
    NamedControl{IDC_EDIT_INTERVAL,        "Data interval (minutes)"},
    NamedControl{IDC_EDIT_START_TIME,      "Start time (minutes)"},
    NamedControl{IDC_BTN_SET_APN,          "Set APN"},
    NamedControl{IDC_CHK_APN,              "Include APN in Set All Select"},
    NamedControl{IDC_EDIT_APN,             "APN"},
    NamedControl{IDC_BTN_SET_GPRS_LOGIN,   "Set GPRS login"},
    NamedControl{IDC_CHK_GPRS_LOGIN,       "Include GPRS login in Set All Select"},
    NamedControl{IDC_EDIT_GPRS_USER,       "GPRS user name"},
    NamedControl{IDC_EDIT_GPRS_PASS,       "GPRS password"},
    NamedControl{IDC_BTN_SET_TIMEZONE,     "Set time zone"},
    NamedControl{IDC_CHK_TIMEZONE,         "Include time zone in Set All Select"},
    NamedControl{IDC_EDIT_TIMEZONE,        "Time zone (hours)"},
    NamedControl{IDC_BTN_SET_PROTOCOL,     "Set transmit protocol"},
    NamedControl{IDC_CHK_PROTOCOL,         "Include transmit protocol in Set All Select"},
    NamedControl{IDC_COMBO_PROTOCOL,       "Transmit protocol"},
    NamedControl{IDC_BTN_SET_PASSWORD,     "Set device password"},
    NamedControl{IDC_CHK_PASSWORD,         "Include device password in Set All Select"},
    NamedControl{IDC_EDIT_DEVICE_PASSWORD, "Device password"},
    NamedControl{IDC_BTN_SET_AUTH1,        "Set authorized number 1"},
    NamedControl{IDC_CHK_AUTH1,            "Include authorized number 1 in Set All Select"},
    NamedControl{IDC_EDIT_AUTH1,           "Authorized number 1"},
    NamedControl{IDC_BTN_SET_AUTH2,        "Set authorized number 2"},
    NamedControl{IDC_CHK_AUTH2,            "Include authorized number 2 in Set All Select"},
    NamedControl{IDC_EDIT_AUTH2,           "Authorized number 2"},
    NamedControl{IDC_BTN_SET_AUTH3,        "Set authorized number 3"},
    NamedControl{IDC_CHK_AUTH3,            "Include authorized number 3 in Set All Select"},
    NamedControl{IDC_EDIT_AUTH3,           "Authorized number 3"},
    NamedControl{IDC_BTN_SET_DNS,          "Set DNS and port"},
    NamedControl{IDC_CHK_DNS,              "Include DNS and port in Set All Select"},
    NamedControl{IDC_EDIT_DNS,             "DNS name"},
    NamedControl{IDC_EDIT_DNS_PORT,        "DNS port"},
    NamedControl{IDC_BTN_SET_MONITOR_MODE, "Set monitor mode"},
    NamedControl{IDC_CHK_MONITOR_MODE,     "Include monitor mode in Set All Select"},
    NamedControl{IDC_COMBO_MONITOR_MODE,   "Monitor mode"},
    NamedControl{IDC_EDIT_LOG,             "Log"},
};
// clang-format on

constexpr bool EachIdOnce() {
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    for (std::size_t j = i + 1; j < NAMES.size(); ++j)
      if (NAMES[i].id == NAMES[j].id) return false;
  return true;
}
static_assert(EachIdOnce(), "a control id is named twice");

}  // namespace

std::string_view AccessibleName(ControlId id) {
  const auto it = std::find_if(NAMES.begin(), NAMES.end(),
                               [id](const NamedControl& row) { return row.id == id; });
  return it == NAMES.end() ? std::string_view() : it->name;
}

}  // namespace corvel
