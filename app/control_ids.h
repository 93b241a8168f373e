// Control ids of the configuration window, its timers and its resources: plain numbers, named
// by the window model, the dialog template and the window's table of each group's controls.
#pragma once

namespace corvel {

using ControlId = int;
using TimerId = unsigned;

inline constexpr ControlId IDOK = 1;
inline constexpr ControlId IDCANCEL = 2;
inline constexpr ControlId IDC_COMBO_PORT = 1000;
inline constexpr ControlId IDC_BTN_OPEN_COM = 1001;
inline constexpr ControlId IDC_BTN_CLOSE_COM = 1002;
inline constexpr ControlId IDC_BTN_SET_DEVICE_ID = 1005;
inline constexpr ControlId IDC_EDIT_DEVICE_ID = 1006;
inline constexpr ControlId IDC_IPADDR_SERVER = 1011;
inline constexpr ControlId IDC_EDIT_SERVER_PORT = 1012;
inline constexpr ControlId IDC_BTN_SET_ADDR_PORT = 1013;
inline constexpr ControlId IDC_EDIT_INTERVAL = 1015;
inline constexpr ControlId IDC_EDIT_START_TIME = 1016;
inline constexpr ControlId IDC_BTN_SET_INTERVAL = 1017;
inline constexpr ControlId IDC_BTN_READ_INFO = 1019;
inline constexpr ControlId IDC_EDIT_APN = 1025;
inline constexpr ControlId IDC_BTN_SET_APN = 1027;
inline constexpr ControlId IDC_EDIT_GPRS_USER = 1028;
inline constexpr ControlId IDC_EDIT_GPRS_PASS = 1029;
inline constexpr ControlId IDC_BTN_SET_GPRS_LOGIN = 1030;
inline constexpr ControlId IDC_EDIT_AUTH1 = 1035;
inline constexpr ControlId IDC_BTN_SET_AUTH1 = 1036;
inline constexpr ControlId IDC_BTN_SET_PROTOCOL = 1037;
inline constexpr ControlId IDC_EDIT_AUTH2 = 1038;
inline constexpr ControlId IDC_COMBO_PROTOCOL = 1039;
inline constexpr ControlId IDC_BTN_SET_TIMEZONE = 1040;
inline constexpr ControlId IDC_EDIT_TIMEZONE = 1041;
inline constexpr ControlId IDC_EDIT_DEVICE_PASSWORD = 1042;
inline constexpr ControlId IDC_BTN_SET_PASSWORD = 1043;
inline constexpr ControlId IDC_BTN_SET_AUTH2 = 1044;
inline constexpr ControlId IDC_CHK_DEVICE_ID = 1047;
inline constexpr ControlId IDC_CHK_ADDR_PORT = 1048;
inline constexpr ControlId IDC_CHK_PROTOCOL = 1049;
inline constexpr ControlId IDC_CHK_AUTH1 = 1050;
inline constexpr ControlId IDC_CHK_TIMEZONE = 1051;
inline constexpr ControlId IDC_CHK_PASSWORD = 1052;
inline constexpr ControlId IDC_BTN_SET_ALL = 1053;
inline constexpr ControlId IDC_EDIT_LOG = 1054;
inline constexpr ControlId IDC_EDIT_DNS = 1055;
inline constexpr ControlId IDC_EDIT_DNS_PORT = 1056;
inline constexpr ControlId IDC_BTN_SET_DNS = 1057;
inline constexpr ControlId IDC_CHK_INTERVAL = 1058;
inline constexpr ControlId IDC_CHK_APN = 1059;
inline constexpr ControlId IDC_CHK_GPRS_LOGIN = 1060;
inline constexpr ControlId IDC_CHK_AUTH2 = 1061;
inline constexpr ControlId IDC_CHK_DNS = 1062;
inline constexpr ControlId IDC_COMBO_MONITOR_MODE = 1063;
inline constexpr ControlId IDC_BTN_SET_MONITOR_MODE = 1064;
inline constexpr ControlId IDC_EDIT_AUTH3 = 1065;
inline constexpr ControlId IDC_BTN_SET_AUTH3 = 1066;
inline constexpr ControlId IDC_CHK_AUTH3 = 1067;
inline constexpr ControlId IDC_CHK_MONITOR_MODE = 1068;
// Labels and group boxes have no id of their own.
inline constexpr ControlId IDC_STATIC = -1;

inline constexpr TimerId TIMER_BATCH = 1;
inline constexpr TimerId TIMER_POLL = 88;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_CONFIG_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
// Window-menu commands of the window's own: multiples of 16 below the system's (0xF000 and up),
// since the system keeps the low four bits of a command for itself.
inline constexpr unsigned IDM_ABOUTBOX = 16;
inline constexpr unsigned IDM_SAVE_SETTINGS = 32;
inline constexpr unsigned IDM_LOAD_SETTINGS = 48;

}  // namespace corvel
