// The window framework's operations that the configuration window uses, and nothing more.
// Two hosts implement it: the Qt host (framework/) and the headless host of the tests.
//
// Texts: control texts and field values are byte strings, one character per byte (Latin-1 on
// the Qt side), so lengths and frames agree. Captions and message texts are UTF-8.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/control_ids.h"

namespace corvel {

inline constexpr int NO_SELECTION = -1;

struct MessageBoxRequest {
  std::string_view text;     // the message, exactly as the operator reads it
  std::string_view caption;  // the application's name
  std::string_view detail;   // an optional smaller line under the text; empty for none
};

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Whole text of an edit, a combo box's edit field or a button's caption.
  virtual std::string GetText(ControlId id) const = 0;
  virtual void SetText(ControlId id, std::string_view text) = 0;

  virtual bool IsChecked(ControlId id) const = 0;
  virtual void SetChecked(ControlId id, bool checked) = 0;

  virtual void Enable(ControlId id, bool enabled) = 0;
  virtual void Show(ControlId id, bool visible) = 0;

  virtual void ComboSelect(ControlId id, int index) = 0;
  // NO_SELECTION once the operator typed a text of their own.
  virtual int ComboSelectedIndex(ControlId id) const = 0;
  // Text of the selected list item; empty with no selection.
  virtual std::string ComboSelectedText(ControlId id) const = 0;

  virtual std::array<std::uint8_t, 4> GetAddress(ControlId id) const = 0;
  virtual void SetAddress(ControlId id, const std::array<std::uint8_t, 4>& octets) = 0;

  // Most characters the operator can type or paste into an edit.
  virtual void SetTypingLimit(ControlId id, std::size_t maxChars) = 0;
  // Keyboard focus to the control, its whole text selected.
  virtual void FocusAndSelectAll(ControlId id) = 0;
  // Caret to the end of an edit's text, scrolled into view.
  virtual void SetCaretToEnd(ControlId id) = 0;

  // The host calls ConfigDialog::OnTimer(id) every period until killed. Killing a timer that
  // is not running is harmless.
  virtual void SetTimer(TimerId id, std::chrono::milliseconds period) = 0;
  virtual void KillTimer(TimerId id) = 0;

  // Modal, OK button, warning icon. Returns when the operator closes it; timers keep ticking
  // meanwhile, so the model may be re-entered from inside this call.
  virtual void MessageBox(const MessageBoxRequest& request) = 0;

  // Appends an item, or a separator line, to the window menu; false when the window has none.
  virtual bool AddSystemMenuItem(unsigned commandId, std::string_view text) = 0;
  virtual bool AddSystemMenuSeparator() = 0;
  // Sets an icon resource as the window's large and small icon.
  virtual void SetWindowIcon(int resourceId) = 0;

  // Ends the modal run with IDOK or IDCANCEL; the host then destroys the window.
  virtual void EndDialog(int result) = 0;
};

}  // namespace corvel
