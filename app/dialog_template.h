// The configuration window's dialog template as data: the window's caption, size and font, and
// its 75 controls in template order (which is also the stacking and tab order). Both hosts build
// from this table; positions and sizes are in dialog units.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/control_ids.h"

namespace corvel {

enum class ControlKind : std::uint8_t {
  PushButton,
  CheckBox,
  GroupBox,
  Label,
  Edit,
  ComboBox,
  IpAddress,
};

enum ControlStyle : std::uint16_t {
  STYLE_NONE = 0,
  STYLE_DIGITS_ONLY = 1 << 0,
  STYLE_PASSWORD = 1 << 1,
  STYLE_HIDDEN = 1 << 2,
  STYLE_SORTED = 1 << 3,
  STYLE_DROPDOWN_EDITABLE = 1 << 4,
  STYLE_MULTILINE = 1 << 5,
  STYLE_VSCROLL = 1 << 6,
};

struct DialogRect {
  int x, y, w, h;
};

struct ControlTemplate {
  int index;  // 1-based row of the template
  ControlId id;
  std::string_view name;  // empty for controls without an id
  ControlKind kind;
  std::string_view caption;  // UTF-8
  std::string_view group;    // the group box the control sits in, empty for none
  DialogRect rect;
  std::uint16_t styles;

  bool Has(ControlStyle s) const { return (styles & s) != 0; }
};

struct DialogTemplate {
  int id;
  std::string_view caption;
  int width, height;  // dialog units
  std::string_view fontFace;
  int fontPointSize;
  std::span<const ControlTemplate> controls;
};

inline constexpr std::size_t CONTROL_COUNT = 75;

const DialogTemplate& ConfigDialogTemplate();

// Looks up a control by id; nullptr for an id the template does not have.
const ControlTemplate* FindControl(ControlId id);

// Items each combo box's list is filled with when the window is created.
std::span<const std::string_view> ComboItems(ControlId id);

// The About box (template 100) and its window-menu entry.
struct AboutTemplate {
  int id;
  std::string_view caption;
  int width, height;
  std::string_view fontFace;
  int fontPointSize;
  DialogRect iconRect;
  DialogRect textRect;
  std::string_view text;
  DialogRect okRect;
  std::string_view okCaption;
};
const AboutTemplate& AboutBoxTemplate();

// String 101: the window-menu entry that opens the About box.
inline constexpr std::string_view ABOUT_MENU_TEXT = "关于 Corvel Config  (&A)...";

}  // namespace corvel
