// "Set All Select": the ticked groups sent one after another, each once the reply to the one
// before has arrived.
#include <array>

#include "app/config_dialog.h"
#include "app/log_pane.h"

namespace corvel {
namespace {

struct BatchStep {
  int ConfigDialog::*select;
  void (ConfigDialog::*command)();
};

// The fixed order of the batch. Read Info is never part of it.
constexpr std::array<BatchStep, BATCH_STEP_COUNT> BATCH_STEPS = {{
    {&ConfigDialog::selectDeviceId, &ConfigDialog::OnSetDeviceId},
    {&ConfigDialog::selectAddrPort, &ConfigDialog::OnSetAddrPort},
    {&ConfigDialog::selectInterval, &ConfigDialog::OnSetDataInterval},
    {&ConfigDialog::selectMonitorMode, &ConfigDialog::OnSetMonitorMode},
    {&ConfigDialog::selectApn, &ConfigDialog::OnSetApn},
    {&ConfigDialog::selectGprsLogin, &ConfigDialog::OnSetGprsLogin},
    {&ConfigDialog::selectTimeZone, &ConfigDialog::OnSetTimeZone},
    {&ConfigDialog::selectProtocol, &ConfigDialog::OnSetProtocol},
    {&ConfigDialog::selectPassword, &ConfigDialog::OnSetDevicePassword},
    {&ConfigDialog::selectAuth1, &ConfigDialog::OnSetAuthNumber1},
    {&ConfigDialog::selectAuth2, &ConfigDialog::OnSetAuthNumber2},
    {&ConfigDialog::selectAuth3, &ConfigDialog::OnSetAuthNumber3},
    {&ConfigDialog::selectDns, &ConfigDialog::OnSetDns},
}};

}  // namespace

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
    const BatchStep& step = BATCH_STEPS[batchStep];
    if (this->*step.select == 1) (this->*step.command)();
  } else {
    StopBatch();
    AppendLog("All Selected Set OK.");
  }
  ++batchStep;
  batchStepHeld = false;
}

}  // namespace corvel
