/*
 * Keeps controls, timers, events and message boxes as plain data behind WindowServices. The
 * constructor fills the control map from the dialog template; after that, the dialog and the test
 * both reach a control's state through Control, which throws for unknown ids. Time moves only in
 * Advance, which runs due events and timers one by one, and their callbacks may call back into the
 * window. MessageBox can itself call Advance, so Advance has to bear being entered again while it
 * runs.
 */
#include "tests/support/headless_window.h"

#include <algorithm>
#include <stdexcept>

#include "app/dialog_template.h"

namespace corvel::testing {

HeadlessWindow::HeadlessWindow() {
  for (const ControlTemplate& c : ConfigDialogTemplate().controls) {
    // Left out of the map, so Control throws for this id as for an unknown one.
    if (c.id == IDC_STATIC) continue;
    ControlState& state = controls[c.id];
    state.text = std::string(c.caption);
    state.visible = !c.Has(STYLE_HIDDEN);
    for (std::string_view item : ComboItems(c.id)) state.items.emplace_back(item);
  }
}

ControlState& HeadlessWindow::Control(ControlId id) {
  const auto it = controls.find(id);
  if (it == controls.end()) throw std::out_of_range("no control " + std::to_string(id));
  return it->second;
}

const ControlState& HeadlessWindow::Control(ControlId id) const {
  return const_cast<HeadlessWindow*>(this)->Control(id);
}

void HeadlessWindow::Type(ControlId id, std::string_view text) {
  ControlState& c = Control(id);
  std::string typed(text);
  // The limit counts bytes and holds for typing alone; SetText can store a longer text.
  if (c.typingLimit && typed.size() > *c.typingLimit) typed.resize(*c.typingLimit);
  c.text = typed;
  if (c.selectedIndex != NO_SELECTION && c.items.at(c.selectedIndex) != typed) {
    c.selectedIndex = NO_SELECTION;
  }
}

// A timer set at 0 with a period of 100 ticks at 100 and 200 during Advance(250); the clock then
// stands at 250 and the next tick is due at 300. Periods must be above zero, or `next` would never
// pass `end`.
void HeadlessWindow::Advance(Clock duration) {
  const Clock end = now + duration;
  while (true) {
    // The earliest due timer; ties go to the lower id, as a message queue would order them.
    auto due = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
      if (it->second.next <= end && (due == timers.end() || it->second.next < due->second.next)) {
        due = it;
      }
    }
    if (!events.empty() && events.begin()->first <= end &&
        (due == timers.end() || events.begin()->first <= due->second.next)) {
      // Taken out of the queue before it runs, so a nested Advance cannot run it again. An event
      // whose time has passed runs without turning the clock back.
      auto event = events.extract(events.begin());
      now = std::max(now, event.key());
      event.mapped()();
      continue;
    }
    if (due == timers.end()) break;
    const TimerId id = due->first;
    now = due->second.next;
    // Moved on before the sink is called: the tick may kill this timer, which makes `due` invalid,
    // or advance the clock again, which must not repeat this tick.
    due->second.next += due->second.period;
    if (sink) sink(id);
  }
  // A nested advance (ticks inside a message box) may already have gone past the end.
  now = std::max(now, end);
}

void HeadlessWindow::RunAt(Clock when, std::function<void()> event) {
  events.emplace(when, std::move(event));
}

std::optional<HeadlessWindow::Clock> HeadlessWindow::TimerPeriod(TimerId id) const {
  const auto it = timers.find(id);
  if (it == timers.end()) return std::nullopt;
  return it->second.period;
}

std::vector<std::string> HeadlessWindow::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages) texts.push_back(m.text);
  return texts;
}

std::string HeadlessWindow::GetText(ControlId id) const {
  return Control(id).text;
}

void HeadlessWindow::SetText(ControlId id, std::string_view text) {
  Control(id).text = std::string(text);
}

bool HeadlessWindow::IsChecked(ControlId id) const {
  return Control(id).checked;
}
void HeadlessWindow::SetChecked(ControlId id, bool checked) {
  Control(id).checked = checked;
}
void HeadlessWindow::Enable(ControlId id, bool enabled) {
  Control(id).enabled = enabled;
}
void HeadlessWindow::Show(ControlId id, bool visible) {
  Control(id).visible = visible;
}

// An index outside the list drops the selection but leaves the text as it was.
void HeadlessWindow::ComboSelect(ControlId id, int index) {
  ControlState& c = Control(id);
  if (index < 0 || static_cast<std::size_t>(index) >= c.items.size()) {
    c.selectedIndex = NO_SELECTION;
    return;
  }
  c.selectedIndex = index;
  c.text = c.items[static_cast<std::size_t>(index)];
}

int HeadlessWindow::ComboSelectedIndex(ControlId id) const {
  return Control(id).selectedIndex;
}

std::string HeadlessWindow::ComboSelectedText(ControlId id) const {
  const ControlState& c = Control(id);
  return c.selectedIndex == NO_SELECTION ? std::string{}
                                         : c.items[static_cast<std::size_t>(c.selectedIndex)];
}

std::array<std::uint8_t, 4> HeadlessWindow::GetAddress(ControlId id) const {
  return Control(id).address;
}

void HeadlessWindow::SetAddress(ControlId id, const std::array<std::uint8_t, 4>& octets) {
  Control(id).address = octets;
}

void HeadlessWindow::SetTypingLimit(ControlId id, std::size_t maxChars) {
  Control(id).typingLimit = maxChars;
}

void HeadlessWindow::FocusAndSelectAll(ControlId id) {
  focused = id;
  selectedAll = true;
}

void HeadlessWindow::SetCaretToEnd(ControlId) {
  ++caretToEnd;
}

// Setting a running timer again replaces it, and its first tick comes a full period from now.
void HeadlessWindow::SetTimer(TimerId id, std::chrono::milliseconds period) {
  timers[id] = Timer{period, now + period};
}

void HeadlessWindow::KillTimer(TimerId id) {
  timers.erase(id);
}

// The box is recorded and counted as open before the callback and the nested ticks run. If one of
// those ticks opens a second box, openBoxes reaches 2, and maxOpenBoxes keeps the highest count
// after both have closed.
void HeadlessWindow::MessageBox(const MessageBoxRequest& request) {
  messages.push_back(
      {std::string(request.text), std::string(request.caption), std::string(request.detail), now});
  ++openBoxes;
  maxOpenBoxes = std::max(maxOpenBoxes, openBoxes);
  if (onMessageBox) onMessageBox(messages.back());
  // The box's own message loop: timers keep firing until the operator closes it.
  if (insideBox.count() > 0) Advance(insideBox);
  --openBoxes;
}

bool HeadlessWindow::AddSystemMenuItem(unsigned commandId, std::string_view text) {
  menu.emplace_back(commandId, std::string(text));
  return true;
}

bool HeadlessWindow::AddSystemMenuSeparator() {
  menu.emplace_back(0, std::string());
  return true;
}

}  // namespace corvel::testing
