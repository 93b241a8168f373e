/*
 * Holds the configuration window and the About box as constant data and hands out read-only views
 * of it. CONTROLS is the base: CONFIG_DIALOG points at it and FindControl searches it by id.
 * ComboItems serves the combo boxes' lists from separate arrays, tied to the table by nothing but
 * the control id. The data is fixed at compile time and shared, so the references, pointers and
 * spans returned stay valid for the whole run, and callers neither free nor change what they point
 * to.
 */
#include "app/dialog_template.h"

#include <algorithm>

namespace corvel {
namespace {

using enum ControlKind;

// One control per line, in template order. Each row states its own 1-based position (n) so that a
// row dropped, added or moved by an edit stops the build (see the check after the table).
// clang-format off
constexpr std::array<ControlTemplate, CONTROL_COUNT> CONTROLS = {{
 // {n,  id,                       name,                       kind,       caption,                 group box,               {  x,   y,   w,   h}, styles}
    {1,  IDCANCEL,                 "IDCANCEL",                 PushButton, "Exit",                  "",                      {349, 295,  56,  36}, STYLE_NONE},
    {2,  IDC_COMBO_PORT,           "IDC_COMBO_PORT",           ComboBox,   "",                      "Select Com",            { 20,  23,  46,  99}, STYLE_DROPDOWN_EDITABLE},
    {3,  IDC_STATIC,               "",                         GroupBox,   "Select Com",            "",                      { 13,  12, 169,  34}, STYLE_NONE},
    {4,  IDC_BTN_OPEN_COM,         "IDC_BTN_OPEN_COM",         PushButton, "Open Com",              "Select Com",            { 73,  22,  46,  17}, STYLE_NONE},
    {5,  IDC_BTN_CLOSE_COM,        "IDC_BTN_CLOSE_COM",        PushButton, "Close Com",             "Select Com",            {124,  22,  46,  17}, STYLE_NONE},
    {6,  IDC_STATIC,               "",                         GroupBox,   "Device ID",             "",                      { 13,  53, 122,  33}, STYLE_NONE},
    {7,  IDC_BTN_SET_DEVICE_ID,    "IDC_BTN_SET_DEVICE_ID",    PushButton, "Set",                   "Device ID",             { 92,  63,  23,  18}, STYLE_NONE},
    {8,  IDC_EDIT_DEVICE_ID,       "IDC_EDIT_DEVICE_ID",       Edit,       "",                      "Device ID",             { 37,  64,  52,  16}, STYLE_DIGITS_ONLY},
    {9,  IDC_STATIC,               "",                         GroupBox,   "Addr and Port",         "",                      { 13,  93, 123,  57}, STYLE_NONE},
    {10, IDC_IPADDR_SERVER,        "IDC_IPADDR_SERVER",        IpAddress,  "",                      "Addr and Port",         { 37, 104,  90,  16}, STYLE_NONE},
    {11, IDC_EDIT_SERVER_PORT,     "IDC_EDIT_SERVER_PORT",     Edit,       "",                      "Addr and Port",         { 44, 128,  29,  16}, STYLE_NONE},
    {12, IDC_STATIC,               "",                         Label,      "IP：",                  "Addr and Port",         { 19, 106,  18,  12}, STYLE_NONE},
    {13, IDC_STATIC,               "",                         Label,      "Port：",                "Addr and Port",         { 19, 129,  25,  11}, STYLE_NONE},
    {14, IDC_BTN_SET_ADDR_PORT,    "IDC_BTN_SET_ADDR_PORT",    PushButton, "Set",                   "Addr and Port",         { 87, 125,  23,  18}, STYLE_NONE},
    {15, IDC_STATIC,               "",                         GroupBox,   "Set Data Interval (M)", "",                      { 14, 159, 123,  57}, STYLE_NONE},
    {16, IDC_EDIT_INTERVAL,        "IDC_EDIT_INTERVAL",        Edit,       "",                      "Set Data Interval (M)", { 47, 170,  32,  16}, STYLE_NONE},
    {17, IDC_EDIT_START_TIME,      "IDC_EDIT_START_TIME",      Edit,       "",                      "Set Data Interval (M)", { 47, 190,  31,  16}, STYLE_NONE},
    {18, IDC_STATIC,               "",                         Label,      "Time：",                "Set Data Interval (M)", { 19, 172,  24,  14}, STYLE_NONE},
    {19, IDC_STATIC,               "",                         Label,      "Start：",               "Set Data Interval (M)", { 19, 194,  28,  11}, STYLE_NONE},
    {20, IDC_BTN_SET_INTERVAL,     "IDC_BTN_SET_INTERVAL",     PushButton, "Set",                   "Set Data Interval (M)", { 87, 180,  23,  18}, STYLE_NONE},
    {21, IDC_STATIC,               "",                         Label,      "ID：",                  "Device ID",             { 19,  66,  16,  12}, STYLE_NONE},
    {22, IDC_BTN_READ_INFO,        "IDC_BTN_READ_INFO",        PushButton, "Read Info",             "",                      {212,  20,  54,  20}, STYLE_NONE},
    {23, IDC_EDIT_APN,             "IDC_EDIT_APN",             Edit,       "",                      "GPRS",                  {167,  64,  59,  16}, STYLE_NONE},
    {24, IDC_STATIC,               "",                         GroupBox,   "GPRS",                  "",                      {144,  53, 136,  80}, STYLE_NONE},
    {25, IDC_BTN_SET_APN,          "IDC_BTN_SET_APN",          PushButton, "Set",                   "GPRS",                  {231,  63,  23,  18}, STYLE_NONE},
    {26, IDC_EDIT_GPRS_USER,       "IDC_EDIT_GPRS_USER",       Edit,       "",                      "GPRS",                  {171,  86,  54,  16}, STYLE_NONE},
    {27, IDC_EDIT_GPRS_PASS,       "IDC_EDIT_GPRS_PASS",       Edit,       "",                      "GPRS",                  {171, 110,  54,  16}, STYLE_PASSWORD},
    {28, IDC_STATIC,               "",                         Label,      "Name:",                 "GPRS",                  {147,  89,  20,  13}, STYLE_NONE},
    {29, IDC_STATIC,               "",                         Label,      "Pass:",                 "GPRS",                  {147, 112,  21,  12}, STYLE_NONE},
    {30, IDC_STATIC,               "",                         Label,      "APN:",                  "GPRS",                  {147,  66,  16,  11}, STYLE_NONE},
    {31, IDC_BTN_SET_GPRS_LOGIN,   "IDC_BTN_SET_GPRS_LOGIN",   PushButton, "Set",                   "GPRS",                  {231,  97,  23,  18}, STYLE_NONE},
    {32, IDC_EDIT_AUTH1,           "IDC_EDIT_AUTH1",           Edit,       "",                      "Authorized Number",     {308,  68,  64,  16}, STYLE_NONE},
    {33, IDC_BTN_SET_AUTH1,        "IDC_BTN_SET_AUTH1",        PushButton, "Set",                   "Authorized Number",     {376,  67,  23,  18}, STYLE_NONE},
    {34, IDC_STATIC,               "",                         GroupBox,   "Authorized Number",     "",                      {287,  55, 137,  81}, STYLE_NONE},
    {35, IDC_STATIC,               "",                         GroupBox,   "Transmit Protocol",     "",                      {143, 185, 136,  31}, STYLE_NONE},
    {36, IDC_BTN_SET_PROTOCOL,     "IDC_BTN_SET_PROTOCOL",     PushButton, "Set",                   "Transmit Protocol",     {230, 194,  23,  18}, STYLE_NONE},
    {37, IDC_COMBO_PROTOCOL,       "IDC_COMBO_PROTOCOL",       ComboBox,   "",                      "Transmit Protocol",     {161, 199,  28,  39}, STYLE_DROPDOWN_EDITABLE | STYLE_SORTED},
    {38, IDC_STATIC,               "",                         GroupBox,   "Time Zone",             "",                      {143, 143, 136,  38}, STYLE_NONE},
    {39, IDC_BTN_SET_TIMEZONE,     "IDC_BTN_SET_TIMEZONE",     PushButton, "Set",                   "Time Zone",             {231, 153,  23,  18}, STYLE_NONE},
    {40, IDC_EDIT_TIMEZONE,        "IDC_EDIT_TIMEZONE",        Edit,       "",                      "Time Zone",             {166, 156,  25,  16}, STYLE_NONE},
    {41, IDC_STATIC,               "",                         Label,      "(Hour)",                "Time Zone",             {197, 159,  25,  11}, STYLE_NONE},
    {42, IDC_STATIC,               "",                         GroupBox,   "Device Password",       "",                      {287,  15, 137,  32}, STYLE_NONE},
    {43, IDC_EDIT_DEVICE_PASSWORD, "IDC_EDIT_DEVICE_PASSWORD", Edit,       "",                      "Device Password",       {298,  26,  33,  16}, STYLE_PASSWORD},
    {44, IDC_BTN_SET_PASSWORD,     "IDC_BTN_SET_PASSWORD",     PushButton, "Set",                   "Device Password",       {376,  25,  23,  18}, STYLE_NONE},
    {45, IDC_CHK_DEVICE_ID,        "IDC_CHK_DEVICE_ID",        CheckBox,   "",                      "Device ID",             {118,  65,   8,  10}, STYLE_NONE},
    {46, IDC_CHK_ADDR_PORT,        "IDC_CHK_ADDR_PORT",        CheckBox,   "",                      "Addr and Port",         {118, 130,   8,  10}, STYLE_NONE},
    {47, IDC_CHK_PROTOCOL,         "IDC_CHK_PROTOCOL",         CheckBox,   "",                      "Transmit Protocol",     {262, 199,   8,  10}, STYLE_NONE},
    {48, IDC_CHK_AUTH1,            "IDC_CHK_AUTH1",            CheckBox,   "",                      "Authorized Number",     {408,  71,   8,  10}, STYLE_NONE},
    {49, IDC_CHK_TIMEZONE,         "IDC_CHK_TIMEZONE",         CheckBox,   "",                      "Time Zone",             {262, 159,   8,  10}, STYLE_NONE},
    {50, IDC_CHK_PASSWORD,         "IDC_CHK_PASSWORD",         CheckBox,   "",                      "Device Password",       {408,  28,   8,  10}, STYLE_NONE},
    {51, IDC_CHK_INTERVAL,         "IDC_CHK_INTERVAL",         CheckBox,   "",                      "Set Data Interval (M)", {118, 182,   8,  10}, STYLE_NONE},
    {52, IDC_CHK_APN,              "IDC_CHK_APN",              CheckBox,   "",                      "GPRS",                  {262,  68,   8,  10}, STYLE_NONE},
    {53, IDC_CHK_GPRS_LOGIN,       "IDC_CHK_GPRS_LOGIN",       CheckBox,   "",                      "GPRS",                  {262, 101,   8,  10}, STYLE_NONE},
    {54, IDC_EDIT_AUTH2,           "IDC_EDIT_AUTH2",           Edit,       "",                      "Authorized Number",     {308,  90,  64,  16}, STYLE_NONE},
    {55, IDC_BTN_SET_AUTH2,        "IDC_BTN_SET_AUTH2",        PushButton, "Set",                   "Authorized Number",     {376,  89,  23,  18}, STYLE_NONE},
    {56, IDC_CHK_AUTH2,            "IDC_CHK_AUTH2",            CheckBox,   "",                      "Authorized Number",     {408,  91,   8,  10}, STYLE_NONE},
    {57, IDC_EDIT_AUTH3,           "IDC_EDIT_AUTH3",           Edit,       "",                      "Authorized Number",     {308, 112,  64,  16}, STYLE_NONE},
    {58, IDC_BTN_SET_AUTH3,        "IDC_BTN_SET_AUTH3",        PushButton, "Set",                   "Authorized Number",     {376, 111,  23,  18}, STYLE_NONE},
    {59, IDC_CHK_AUTH3,            "IDC_CHK_AUTH3",            CheckBox,   "",                      "Authorized Number",     {408, 114,   8,  10}, STYLE_NONE},
    {60, IDC_STATIC,               "",                         Label,      "1:",                    "Authorized Number",     {293,  70,  10,  11}, STYLE_NONE},
    {61, IDC_STATIC,               "",                         Label,      "2:",                    "Authorized Number",     {293,  94,  11,   8}, STYLE_NONE},
    {62, IDC_STATIC,               "",                         Label,      "3:",                    "Authorized Number",     {293, 116,  11,   8}, STYLE_NONE},
    {63, IDC_STATIC,               "",                         Label,      "(6 bits)",              "Device Password",       {334,  28,  34,   8}, STYLE_NONE},
    {64, IDC_BTN_SET_ALL,          "IDC_BTN_SET_ALL",          PushButton, "Set All Select",        "",                      { 17, 295,  63,  34}, STYLE_NONE},
    {65, IDC_EDIT_LOG,             "IDC_EDIT_LOG",             Edit,       "",                      "",                      {102, 284, 204,  55}, STYLE_MULTILINE | STYLE_VSCROLL},
    {66, IDC_EDIT_DNS,             "IDC_EDIT_DNS",             Edit,       "",                      "DNS and Port",          {317, 161,  89,  17}, STYLE_NONE},
    {67, IDC_EDIT_DNS_PORT,        "IDC_EDIT_DNS_PORT",        Edit,       "",                      "DNS and Port",          {317, 188,  32,  17}, STYLE_NONE},
    {68, IDC_BTN_SET_DNS,          "IDC_BTN_SET_DNS",          PushButton, "Set",                   "DNS and Port",          {363, 186,  23,  18}, STYLE_NONE},
    {69, IDC_CHK_DNS,              "IDC_CHK_DNS",              CheckBox,   "",                      "DNS and Port",          {400, 190,  14,  12}, STYLE_NONE},
    {70, IDC_STATIC,               "",                         GroupBox,   "DNS and Port",          "",                      {287, 144, 136,  72}, STYLE_NONE},
    {71, IDC_STATIC,               "",                         Label,      "DNS:",                  "DNS and Port",          {295, 164,  17,  12}, STYLE_NONE},
    {72, IDC_STATIC,               "",                         GroupBox,   "Monitor Mode",          "",                      {310, 239, 123,  55}, STYLE_HIDDEN},
    {73, IDC_COMBO_MONITOR_MODE,   "IDC_COMBO_MONITOR_MODE",   ComboBox,   "",                      "Monitor Mode",          {317, 263,  60,  76}, STYLE_DROPDOWN_EDITABLE | STYLE_SORTED | STYLE_HIDDEN},
    {74, IDC_BTN_SET_MONITOR_MODE, "IDC_BTN_SET_MONITOR_MODE", PushButton, "Set",                   "Monitor Mode",          {384, 258,  23,  18}, STYLE_HIDDEN},
    {75, IDC_CHK_MONITOR_MODE,     "IDC_CHK_MONITOR_MODE",     CheckBox,   "Check7",                "Monitor Mode",          {414, 265,   9,  10}, STYLE_HIDDEN},
}};
// clang-format on

constexpr bool RowsNumberedInOrder(std::span<const ControlTemplate> rows) {
  // The row at position i must state i + 1. With row 40 deleted, row 41 lands at i = 39, where 41
  // is compared with 40 and the check fails; two swapped rows fail at the first of them. The cast
  // keeps the comparison between two signed ints.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].index != static_cast<int>(i) + 1) return false;
  // An empty span would also get here and count as in order, but CONTROL_COUNT fixes the size of
  // the table, so the check below always has rows to look at.
  return true;
}
// Adding a control takes two edits: a row with the next index and a larger CONTROL_COUNT. The row
// alone is one initializer too many and does not compile; the larger count alone leaves a
// zero-filled last element, whose index 0 is not the expected 76, and the assertion fails. Only
// the numbering is checked. The name must be kept equal to the id's spelling by hand, and the
// group text equal to the caption of a GroupBox row, which may come later in the table: row 2
// names "Select Com", which is row 3.
static_assert(RowsNumberedInOrder(CONTROLS), "a control row's index must equal its position + 1");

// The controls member is a span over CONTROLS, so no row is copied and an edit to the table shows
// up here by itself. Width and height are not derived from the rows and have to go on covering
// them: the rightmost edge is that of the "Monitor Mode" group box, 310 + 123 = 433 of 439 units,
// and IDC_EDIT_LOG reaches down to 284 + 55 = 339 of 359. The designated initializers must keep
// the order in which DialogTemplate declares its members.
constexpr DialogTemplate CONFIG_DIALOG = {
    .id = IDD_CONFIG_DIALOG,
    .caption = "Trevalli V1.0 for Merrow",
    .width = 439,
    .height = 359,
    .fontFace = "宋体",
    .fontPointSize = 10,
    .controls = CONTROLS,
};

// IDC_COMBO_PORT does not carry STYLE_SORTED, so the order written here matters: the names run by
// number, while sorting them as text would put COM10 straight after COM1. The size is spelled out,
// so a 24th name without a larger size does not compile, and a name removed without a smaller size
// leaves an empty item at the end.
constexpr std::array<std::string_view, 23> PORT_ITEMS = {
    "COM1",  "COM2",  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",  "COM8",
    "COM9",  "COM10", "COM11", "COM12", "COM13", "COM14", "COM15", "COM16",
    "COM17", "COM18", "COM19", "COM20", "COM21", "COM22", "COM23"};
// IDC_COMBO_PROTOCOL carries STYLE_SORTED, so a new item belongs at its alphabetical place. Put
// elsewhere, it would have one index in this array and another in a box that sorts its list.
constexpr std::array<std::string_view, 2> PROTOCOL_ITEMS = {"TCP", "UDP"};
// Sorted lists: this is already their sorted order.
constexpr std::array<std::string_view, 3> MONITOR_MODE_ITEMS = {"ALL MONITOR", "CLOSE MONITOR",
                                                                "RESTRICT MONITOR"};

// The rectangles are x, y, width and height, laid out side by side: the icon ends at 11 + 20 = 31,
// the text runs from 40 to 40 + 119 = 159, and the button runs from 178 to 178 + 50 = 228, inside
// the width of 235. A longer text has 178 - 40 = 138 units before it meets the button, and
// textRect must be widened along with it.
constexpr AboutTemplate ABOUT_BOX = {
    .id = IDD_ABOUTBOX,
    .caption = "关于 Corvel Config",
    .width = 235,
    .height = 55,
    .fontFace = "宋体",
    .fontPointSize = 9,
    .iconRect = {11, 17, 20, 20},
    .textRect = {40, 10, 119, 8},
    .text = "Corvel Config V1.1",
    .okRect = {178, 7, 50, 14},
    .okCaption = "确定",
};

}  // namespace

// Returns the one shared object, not a copy, so its address is the same on every call. Being
// constexpr, the object exists before any dynamic initialization runs, so this may be called even
// from the initializer of a global in another source file.
const DialogTemplate& ConfigDialogTemplate() {
  return CONFIG_DIALOG;
}

const ControlTemplate* FindControl(ControlId id) {
  // IDC_STATIC is shared by the group boxes and labels, so it identifies no single control.
  // Without this test the search would stop at the first row that has it and return the "Select
  // Com" group box, row 3, for every label and group box asked about.
  if (id == IDC_STATIC) return nullptr;
  // A linear search from the top that stops at the first match: IDC_EDIT_DEVICE_ID is found at the
  // eighth row. If two rows had the same id, the later one could not be reached through here, so
  // an id other than IDC_STATIC has to stay unique in the table.
  const auto it = std::find_if(CONTROLS.begin(), CONTROLS.end(),
                               [id](const ControlTemplate& c) { return c.id == id; });
  // The end test must come before the dereference, since end() refers to no row. The &* turns the
  // iterator into a plain pointer, because a std::array iterator need not be one. The pointer
  // leads into CONTROLS itself.
  return it == CONTROLS.end() ? nullptr : &*it;
}

// The three arrays have different lengths and so different types; returning a span lets one
// function serve them all, with the length carried along and no item copied. The choice goes by id
// and not by the row's kind, so a new ComboBox row needs its own case here to get any items.
std::span<const std::string_view> ComboItems(ControlId id) {
  switch (id) {
    case IDC_COMBO_PORT:
      return PORT_ITEMS;
    case IDC_COMBO_PROTOCOL:
      return PROTOCOL_ITEMS;
    case IDC_COMBO_MONITOR_MODE:
      return MONITOR_MODE_ITEMS;
    // Any other id gets an empty span, so a loop over the result simply runs zero times. The
    // caller cannot tell from this whether the id is a combo box without items, another kind of
    // control or not in the table.
    default:
      return {};
  }
}

// Shared constant data on the same terms as ConfigDialogTemplate. The About box has no rows in
// CONTROLS, so FindControl does not cover its icon, text or button; their places and captions come
// from this object alone.
const AboutTemplate& AboutBoxTemplate() {
  return ABOUT_BOX;
}

}  // namespace corvel
