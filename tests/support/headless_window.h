// A window without a window system: controls are plain values kept by id, timers (and one-off
// events of the test's own, such as bytes arriving) run on a virtual clock that the test
// advances, and message boxes are recorded. A test can make an open
// message box run timer ticks before it closes, to exercise re-entrancy.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window_services.h"

namespace corvel::testing {

struct ControlState {
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  int selectedIndex = NO_SELECTION;
  std::vector<std::string> items;
  std::array<std::uint8_t, 4> address{};
  std::optional<std::size_t> typingLimit;
};

struct RecordedMessage {
  std::string text;
  std::string caption;
  std::string detail;
  std::chrono::milliseconds at;  // virtual time when it was shown
};

class HeadlessWindow : public WindowServices {
 public:
  using Clock = std::chrono::milliseconds;
  // Receives timer ticks (normally ConfigDialog::OnTimer).
  using TimerSink = std::function<void(TimerId)>;

  // Builds the controls of the dialog template, with the combo lists filled.
  HeadlessWindow();

  void SetTimerSink(TimerSink timerSink) { sink = std::move(timerSink); }

  // --- What a test does ---------------------------------------------------------------
  ControlState& Control(ControlId id);
  const ControlState& Control(ControlId id) const;
  // Types a text into a control as the operator would (a combo's selection is dropped unless
  // the text equals the selected item).
  void Type(ControlId id, std::string_view text);
  void SelectItem(ControlId id, int index) { ComboSelect(id, index); }
  // Advances the virtual clock, firing every timer and event due, in time order.
  void Advance(Clock duration);
  // Runs `event` once when the clock reaches `when` (at the next Advance when that time has
  // passed). At equal times events come before timers, in the order they were scheduled: what
  // has arrived by a tick is seen by it.
  void RunAt(Clock when, std::function<void()> event);
  Clock Now() const { return now; }
  bool TimerRunning(TimerId id) const { return timers.count(id) != 0; }
  std::optional<Clock> TimerPeriod(TimerId id) const;

  // While a message box is open, advance the clock by this much (ticks run inside the box).
  void RunTicksInsideNextBoxes(Clock duration) { insideBox = duration; }
  std::function<void(const RecordedMessage&)> onMessageBox;

  const std::vector<RecordedMessage>& Messages() const { return messages; }
  std::vector<std::string> MessageTexts() const;
  void ClearMessages() { messages.clear(); }
  ControlId FocusedControl() const { return focused; }
  bool WholeTextSelected() const { return selectedAll; }
  std::optional<int> EndResult() const { return endResult; }
  const std::vector<std::pair<unsigned, std::string>>& SystemMenu() const { return menu; }
  int WindowIcon() const { return icon; }
  int CaretToEndCount() const { return caretToEnd; }
  int OpenBoxes() const { return openBoxes; }
  int MaxOpenBoxes() const { return maxOpenBoxes; }

  // --- WindowServices -----------------------------------------------------------------
  std::string GetText(ControlId id) const override;
  void SetText(ControlId id, std::string_view text) override;
  bool IsChecked(ControlId id) const override;
  void SetChecked(ControlId id, bool checked) override;
  void Enable(ControlId id, bool enabled) override;
  void Show(ControlId id, bool visible) override;
  void ComboSelect(ControlId id, int index) override;
  int ComboSelectedIndex(ControlId id) const override;
  std::string ComboSelectedText(ControlId id) const override;
  std::array<std::uint8_t, 4> GetAddress(ControlId id) const override;
  void SetAddress(ControlId id, const std::array<std::uint8_t, 4>& octets) override;
  void SetTypingLimit(ControlId id, std::size_t maxChars) override;
  void FocusAndSelectAll(ControlId id) override;
  void SetCaretToEnd(ControlId id) override;
  void SetTimer(TimerId id, std::chrono::milliseconds period) override;
  void KillTimer(TimerId id) override;
  void MessageBox(const MessageBoxRequest& request) override;
  bool AddSystemMenuItem(unsigned commandId, std::string_view text) override;
  // Recorded as command 0 with no text.
  bool AddSystemMenuSeparator() override;
  void SetWindowIcon(int resourceId) override { icon = resourceId; }
  void EndDialog(int result) override { endResult = result; }

 private:
  struct Timer {
    Clock period;
    Clock next;
  };

  std::map<ControlId, ControlState> controls;
  std::map<TimerId, Timer> timers;
  std::multimap<Clock, std::function<void()>> events;
  TimerSink sink;
  Clock now{0};
  Clock insideBox{0};
  std::vector<RecordedMessage> messages;
  std::vector<std::pair<unsigned, std::string>> menu;
  ControlId focused = IDCANCEL;
  bool selectedAll = false;
  std::optional<int> endResult;
  int icon = 0;
  int caretToEnd = 0;
  int openBoxes = 0;
  int maxOpenBoxes = 0;
};

}  // namespace corvel::testing
