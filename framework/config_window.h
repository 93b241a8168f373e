// The configuration window on Qt: the widgets of the dialog template, the framework operations
// the window model asks for (WindowServices) and the window's events forwarded to the model.
// It decides nothing itself: clicks, ticks, Enter, Esc and the close box go to ConfigDialog.
#pragma once

#include <QDialog>
#include <unordered_map>

#include "app/window_services.h"
#include "serial/port_list.h"

class QTimer;

namespace corvel {

class ConfigDialog;
class SystemPortItems;
class WindowMenu;

class ConfigWindow final : public QDialog, public WindowServices {
  Q_OBJECT

 public:
  // `portLister` tells the port box which ports the system has; it must outlive the window.
  explicit ConfigWindow(PortLister& portLister, QWidget* parent = nullptr);
  ~ConfigWindow() override;

  // The model the window's events go to; set once, before Initialise.
  void Attach(ConfigDialog& dialogModel);
  // The model's initialisation, the initial focus and the window centred; not yet shown.
  void Initialise();
  // The model's destruction handling, once, when the window goes away.
  void Destroy();

  // The widget of a control id; nullptr for an id the template does not have.
  QWidget* Control(ControlId id) const;
  WindowMenu& Menu() const { return *menu; }
  // The system's ports in the port box.
  SystemPortItems& SystemPorts() const { return *systemPorts; }
  // A window-menu command, by id.
  void OnSysCommand(unsigned commandId);

  // Settings files, as the window menu's "Save Settings..." and "Load Settings..." use them once
  // a file is chosen: the ticked groups written to `path` as a profile, or the profile at `path`
  // loaded into the window. False after a message box that says why.
  bool SaveSettings(const QString& path);
  bool LoadSettings(const QString& path);

  // --- WindowServices ----------------------------------------------------------------------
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
  bool AddSystemMenuSeparator() override;
  void SetWindowIcon(int resourceId) override;
  void EndDialog(int result) override;

 public slots:
  // The cancel command: Esc, the close box, Alt+F4.
  void reject() override;

 protected:
  // The dialog keys, seen before the control that has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
#ifdef Q_OS_WIN
  // The About entry sits in the real system menu there; its command arrives as WM_SYSCOMMAND.
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

 private:
  void BuildControls();
  void WatchKeys(QWidget* widget);
  // Enter: a focused push button is clicked, otherwise the OK command.
  void OnEnter();
  void OnControlClicked(ControlId id);
  void OnSaveSettingsCommand();
  void OnLoadSettingsCommand();

  ConfigDialog* model = nullptr;
  std::unordered_map<ControlId, QWidget*> controls;
  std::unordered_map<TimerId, QTimer*> timers;
  WindowMenu* menu;
  SystemPortItems* systemPorts = nullptr;
  bool destroyed = false;
  // Where the settings file dialogs open: the folder of the last file chosen.
  QString settingsFolder;
};

}  // namespace corvel
