// "Set All Select": the ticked groups sent one after another, each once the reply to the one
// before has arrived.
#include "app/config_dialog.h"
#include "app/group_controls.h"
#include "app/log_pane.h"

namespace corvel {
void ConfigDialog::OnSetAll() {
  const bool readOk = UpdateData(true);
  if (window.GetText(IDC_BTN_SET_ALL) == SET_ALL_CAPTION) {
    // A refused field was just prompted for; a batch would send it or stop at it.
    if (!readOk) return;
    batchRunning = true;
    window.SetText(IDC_EDIT_LOG, "");
    window.SetText(IDC_BTN_SET_ALL, STOP_SET_CAPTION);
    batchStep = 0;
    window.SetTimer(TIMER_BATCH, BATCH_PERIOD);
    // An exchange still awaited from a single command goes on, but its reply no longer counts.
    engine.ForgetAwaitedCode();
    return;
  }
  StopBatch();
  engine.Abandon();
}

void ConfigDialog::StopBatch() {
  window.SetText(IDC_BTN_SET_ALL, SET_ALL_CAPTION);
  batchRunning = false;
  window.KillTimer(TIMER_BATCH);
}

void ConfigDialog::RunBatchStep() {
  if (batchStepHeld) return;
  if (engine.AwaitedCode() != 0) return;
  batchStepHeld = true;
  if (batchStep < BATCH_STEP_COUNT) {
    // The group's command, exactly as its "Set" button runs it. Read Info is never a step.
    const auto group = static_cast<SettingsGroup>(batchStep);
    if (selected.Contains(group)) (this->*ControlsOf(group).onSet)();
  } else {
    StopBatch();
    AppendLog("All Selected Set OK.");
  }
  ++batchStep;
  batchStepHeld = false;
}

}  // namespace corvel
