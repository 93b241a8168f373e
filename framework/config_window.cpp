#include "framework/config_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QTextDocument>
#include <QTimer>
#include <vector>

#include "app/config_dialog.h"
#include "app/dialog_template.h"
#include "controls/ip_address_edit.h"
#include "framework/about_dialog.h"
#include "framework/app_icon.h"
#include "framework/control_factory.h"
#include "framework/dialog_units.h"
#include "framework/drop_down_combo_box.h"
#include "framework/named_combo_accessible.h"
#include "framework/settings_file_dialog.h"
#include "framework/song_font.h"
#include "framework/system_port_items.h"
#include "framework/utf8_text.h"
#ifdef Q_OS_WIN
#include "framework/system_menu_win.h"
#endif
#include "framework/window_menu.h"
#include "profile/profile_file.h"

namespace corvel {
namespace {

// Control texts are byte strings, one character per byte.
QString Bytes(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string Bytes(const QString& text) {
  return text.toLatin1().toStdString();
}

// Wide enough for "No such device: " and a USB adapter's path on one line.
constexpr int DETAIL_BOX_MIN_WIDTH = 360;

// On Windows the window is a dialog to Qt. Its native window is the same either way (caption,
// system menu, minimise box, no owner and so a taskbar button), but Qt places a top-level
// Qt::Window only after asking Direct3D which adapter drives OpenGL, a probe that takes a good
// part of the start-up (most of it under Wine) for a window that never draws with OpenGL.
// Elsewhere the window manager reads the type, and a dialog may lose its minimise button or its
// taskbar entry there.
#ifdef Q_OS_WIN
constexpr Qt::WindowType WINDOW_TYPE = Qt::Dialog;
#else
constexpr Qt::WindowType WINDOW_TYPE = Qt::Window;
#endif

bool IsEnterKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

ConfigWindow::ConfigWindow(PortLister& portLister, QWidget* parent)
    : QDialog(parent, WINDOW_TYPE | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      menu(new WindowMenu(this)) {
  const DialogTemplate& t = ConfigDialogTemplate();
  setFont(TemplateFont(t.fontFace, t.fontPointSize));
  setWindowTitle(Utf8(t.caption));
  const DialogUnits units = DialogUnits::ForFont(font());
  setFixedSize(units.X(t.width), units.Y(t.height));
  NameComboBoxesByAccessibleName();
  BuildControls();
  systemPorts =
      new SystemPortItems(*qobject_cast<DropDownComboBox*>(Control(IDC_COMBO_PORT)), portLister);

  connect(menu, &WindowMenu::commandChosen, this, &ConfigWindow::OnSysCommand);
  // The settings files from the keyboard, on the window itself rather than on a menu entry: the
  // window menu is the system's own on some platforms.
  const auto commandKey = [this](QKeyCombination key, unsigned commandId) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this, commandId] { OnSysCommand(commandId); });
  };
  commandKey(Qt::CTRL | Qt::Key_S, IDM_SAVE_SETTINGS);
  commandKey(Qt::CTRL | Qt::Key_O, IDM_LOAD_SETTINGS);
#ifndef Q_OS_WIN
  // Elsewhere the window manager owns the title bar's menu: the window opens its own.
  auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(menuKey, &QShortcut::activated, this, [this] { menu->Popup(mapToGlobal(QPoint(0, 0))); });
#endif
}

ConfigWindow::~ConfigWindow() = default;

void ConfigWindow::BuildControls() {
  const DialogUnits units = DialogUnits::ForFont(font());
  std::vector<QWidget*> groups;
  // Template order is creation order, which Qt takes as the tab order.
  for (const ControlTemplate& control : ConfigDialogTemplate().controls) {
    QWidget* widget = MakeControl(control, units, this);
    if (control.kind == ControlKind::GroupBox) groups.push_back(widget);
    if (control.id != IDC_STATIC) controls[control.id] = widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      const ControlId id = control.id;
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnControlClicked(id); });
    }
    WatchKeys(widget);
  }
  // A group box is drawn behind the controls inside it, wherever it stands in the template.
  for (QWidget* group : groups) group->lower();
}

void ConfigWindow::WatchKeys(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void ConfigWindow::Attach(ConfigDialog& dialogModel) {
  model = &dialogModel;
}

void ConfigWindow::Initialise() {
  if (model != nullptr && model->OnInitDialog()) {
    // The first tab stop takes the focus.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden() &&
          w->window() == this) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = rect();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void ConfigWindow::Destroy() {
  if (destroyed) return;
  destroyed = true;
  if (model != nullptr) model->OnDestroy();
  for (auto& [id, timer] : timers) timer->stop();
  model = nullptr;
}

QWidget* ConfigWindow::Control(ControlId id) const {
  const auto it = controls.find(id);
  return it == controls.end() ? nullptr : it->second;
}

void ConfigWindow::OnSysCommand(unsigned commandId) {
  // The low four bits of a command are the system's own.
  switch (commandId & 0xFFF0u) {
    case IDM_ABOUTBOX: {
      AboutDialog about(this);
      about.exec();
      break;
    }
    case IDM_SAVE_SETTINGS:
      OnSaveSettingsCommand();
      break;
    case IDM_LOAD_SETTINGS:
      OnLoadSettingsCommand();
      break;
    case SC_MINIMIZE:
      showMinimized();
      break;
    case SC_CLOSE:
      close();
      break;
    default:
      break;
  }
}

void ConfigWindow::OnSaveSettingsCommand() {
  const QString path = AskSettingsFile(this, SettingsFileAction::Save, settingsFolder);
  if (!path.isEmpty()) SaveSettings(path);
}

void ConfigWindow::OnLoadSettingsCommand() {
  const QString path = AskSettingsFile(this, SettingsFileAction::Load, settingsFolder);
  if (!path.isEmpty()) LoadSettings(path);
}

bool ConfigWindow::SaveSettings(const QString& path) {
  if (model == nullptr) return false;
  const std::optional<Profile> profile = model->SettingsToSave(path.toStdString());
  if (!profile) return false;
  QString error;
  if (WriteProfile(path, *profile, &error)) return true;
  model->SettingsNotSaved(error.toStdString());
  return false;
}

bool ConfigWindow::LoadSettings(const QString& path) {
  return model != nullptr && model->LoadSettings(ReadProfile(path));
}

void ConfigWindow::OnControlClicked(ControlId id) {
  if (model != nullptr) model->OnClicked(id);
}

void ConfigWindow::OnEnter() {
  if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
    if (button->isEnabled()) button->click();
    return;
  }
  if (model != nullptr) model->OnOK();
}

void ConfigWindow::reject() {
  if (model != nullptr) {
    model->OnCancel();
  } else {
    QDialog::reject();
  }
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const auto* widget = qobject_cast<QWidget*>(watched);
  // A combo box's open list keeps its own Enter and Esc.
  if (widget == nullptr || widget->window() != this) return QDialog::eventFilter(watched, event);

  if (key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (IsEnterKey(key->key())) {
    auto* pane = qobject_cast<QPlainTextEdit*>(watched);
    if (pane != nullptr && (key->modifiers() & Qt::ControlModifier)) {
      pane->insertPlainText(QStringLiteral("\n"));  // Ctrl+Enter starts a new line in the pane
    } else {
      OnEnter();
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ConfigWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
  } else if (IsEnterKey(event->key())) {
    OnEnter();
  } else {
    QDialog::keyPressEvent(event);
  }
}

void ConfigWindow::contextMenuEvent(QContextMenuEvent* event) {
#ifdef Q_OS_WIN
  QDialog::contextMenuEvent(event);
#else
  menu->Popup(event->globalPos());
  event->accept();
#endif
}

#ifdef Q_OS_WIN
bool ConfigWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  const std::optional<unsigned> command = SystemCommandOf(eventType, message);
  // The window's own entries lie below the system's commands, which the system carries out.
  if (command && (*command & 0xFFF0u) < SC_FIRST) {
    OnSysCommand(*command);
    *result = 0;
    return true;
  }
  return QDialog::nativeEvent(eventType, message, result);
}
#endif

// --- WindowServices ------------------------------------------------------------------------

std::string ConfigWindow::GetText(ControlId id) const {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return Bytes(edit->text());
  if (auto* pane = qobject_cast<QPlainTextEdit*>(w)) {
    return Bytes(pane->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) return Bytes(combo->currentText());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  return {};
}

void ConfigWindow::SetText(ControlId id, std::string_view text) {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(Bytes(text));
  } else if (auto* pane = qobject_cast<QPlainTextEdit*>(w)) {
    pane->setPlainText(Bytes(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setEditText(Bytes(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(Utf8(text));
  }
}

bool ConfigWindow::IsChecked(ControlId id) const {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  return button != nullptr && button->isChecked();
}

void ConfigWindow::SetChecked(ControlId id, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) button->setChecked(checked);
}

void ConfigWindow::Enable(ControlId id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

void ConfigWindow::Show(ControlId id, bool visible) {
  if (QWidget* w = Control(id)) w->setHidden(!visible);
}

void ConfigWindow::ComboSelect(ControlId id, int index) {
  if (auto* combo = qobject_cast<QComboBox*>(Control(id))) combo->setCurrentIndex(index);
}

int ConfigWindow::ComboSelectedIndex(ControlId id) const {
  auto* combo = qobject_cast<QComboBox*>(Control(id));
  if (combo == nullptr) return NO_SELECTION;
  const int index = combo->currentIndex();
  // Typing into the box leaves Qt's index alone; a text of the operator's own is no selection.
  if (index < 0 || combo->currentText() != combo->itemText(index)) return NO_SELECTION;
  return index;
}

std::string ConfigWindow::ComboSelectedText(ControlId id) const {
  const int index = ComboSelectedIndex(id);
  if (index == NO_SELECTION) return {};
  return Bytes(static_cast<QComboBox*>(Control(id))->itemText(index));
}

std::array<std::uint8_t, 4> ConfigWindow::GetAddress(ControlId id) const {
  auto* ip = qobject_cast<IpAddressEdit*>(Control(id));
  return ip != nullptr ? ip->Address() : std::array<std::uint8_t, 4>{};
}

void ConfigWindow::SetAddress(ControlId id, const std::array<std::uint8_t, 4>& octets) {
  if (auto* ip = qobject_cast<IpAddressEdit*>(Control(id))) ip->SetAddress(octets);
}

void ConfigWindow::SetTypingLimit(ControlId id, std::size_t maxChars) {
  QWidget* w = Control(id);
  QLineEdit* edit = qobject_cast<QLineEdit*>(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
  if (edit != nullptr) {
    edit->setMaxLength(static_cast<int>(std::min<std::size_t>(maxChars, 32767)));
  }
}

void ConfigWindow::FocusAndSelectAll(ControlId id) {
  QWidget* w = Control(id);
  if (w == nullptr) return;
  if (auto* ip = qobject_cast<IpAddressEdit*>(w)) {
    ip->FocusAndSelect();
    return;
  }
  w->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  if (auto* combo = qobject_cast<QComboBox*>(w)) combo->lineEdit()->selectAll();
  if (auto* pane = qobject_cast<QPlainTextEdit*>(w)) pane->selectAll();
}

void ConfigWindow::SetCaretToEnd(ControlId id) {
  QWidget* w = Control(id);
  if (auto* pane = qobject_cast<QPlainTextEdit*>(w)) {
    pane->moveCursor(QTextCursor::End);
    pane->ensureCursorVisible();
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->end(false);
  }
}

void ConfigWindow::SetTimer(TimerId id, std::chrono::milliseconds period) {
  QTimer*& timer = timers[id];
  if (timer == nullptr) {
    timer = new QTimer(this);
    // Ticks are counted as time (six to a retransmission, 201 to the time-out): no coalescing.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id] {
      if (model != nullptr) model->OnTimer(id);
    });
  }
  // Setting a running id again restarts it with the new period.
  timer->start(period);
}

void ConfigWindow::KillTimer(TimerId id) {
  if (const auto it = timers.find(id); it != timers.end()) it->second->stop();
}

void ConfigWindow::MessageBox(const MessageBoxRequest& request) {
  QMessageBox box(QMessageBox::Warning, Utf8(request.caption), Utf8(request.text), QMessageBox::Ok,
                  this);
  box.setTextFormat(Qt::PlainText);
  if (!request.detail.empty()) {
    // A smaller line under the message. Escaped, so a device's name is never read as markup;
    // the box is widened so that a path is not broken over two lines.
    box.setInformativeText(
        QStringLiteral("<small>%1</small>").arg(Qt::convertFromPlainText(Utf8(request.detail))));
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(
          new QSpacerItem(DETAIL_BOX_MIN_WIDTH, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
          grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  box.exec();
}

bool ConfigWindow::AddSystemMenuItem(unsigned commandId, std::string_view text) {
#ifdef Q_OS_WIN
  return AppendToSystemMenu(winId(), commandId, Utf8(text));
#else
  menu->AddItem(commandId, Utf8(text));
  return true;
#endif
}

bool ConfigWindow::AddSystemMenuSeparator() {
#ifdef Q_OS_WIN
  return AppendSeparatorToSystemMenu(winId());
#else
  menu->AddSeparator();
  return true;
#endif
}

void ConfigWindow::SetWindowIcon(int resourceId) {
  setWindowIcon(AppIcon(resourceId));
}

void ConfigWindow::EndDialog(int result) {
  done(result);
  // As after a dialog's modal run: the window goes away once the current handler returns.
  QTimer::singleShot(0, this, &ConfigWindow::Destroy);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_config_window.cpp"
