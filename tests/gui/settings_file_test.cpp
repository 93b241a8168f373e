// Settings files through the real window: a save read back by the profile reader corvel-provision
// uses, a load that gives back the saved window, a refused file that changes nothing, the window
// menu's file dialogs, and a profile named at start.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <filesystem>
#include <map>

#include "app/dialog_template.h"
#include "framework/window_menu.h"
#include "profile/profile_file.h"
#include "tests/gui/window_fixture.h"

namespace corvel::testing {
namespace {

struct ControlSnapshot {
  std::string text;
  bool checked = false;
  bool enabled = false;
  int selected = NO_SELECTION;
  Ipv4Octets address{};
  bool operator==(const ControlSnapshot&) const = default;
};

struct SeenBox {
  QString text;
  QString detail;
};

void PrintTo(const ControlSnapshot& c, std::ostream* out) {
  *out << '"' << c.text << "\" checked " << c.checked << " enabled " << c.enabled << " selected "
       << c.selected;
}

class SettingsFileTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(folder.isValid());
  }

  QString PathOf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  std::map<ControlId, ControlSnapshot> Snapshot() {
    std::map<ControlId, ControlSnapshot> snapshot;
    for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
      if (row.id == IDC_STATIC) continue;
      ConfigWindow& w = Window();
      snapshot[row.id] = {w.GetText(row.id), w.IsChecked(row.id), Control(row.id)->isEnabled(),
                          w.ComboSelectedIndex(row.id), w.GetAddress(row.id)};
    }
    return snapshot;
  }

  // Runs `action`, which must open one message box, and returns what the box said.
  SeenBox BoxOf(const std::function<void()>& action) {
    SeenBox seen;
    ModalWatcher watcher([&](QDialog& box) {
      if (auto* message = qobject_cast<QMessageBox*>(&box)) {
        seen.text = message->text();
        seen.detail = QTextDocumentFragment::fromHtml(message->informativeText()).toPlainText();
      }
    });
    action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.Seen(); }, 2000));
    return seen;
  }

  void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QAction* MenuAction(unsigned commandId) {
    for (QAction* action : Window().Menu().Menu()->actions()) {
      if (!action->isSeparator() && action->data().toUInt() == commandId) return action;
    }
    return nullptr;
  }

  QTemporaryDir folder;
};

TEST_F(SettingsFileTest, ASavedFileIsTheProfileAndLoadsBackIntoTheSameWindow) {
  ConfigWindow& w = Window();
  w.SetText(IDC_EDIT_DEVICE_ID, "12345678901");
  w.SetAddress(IDC_IPADDR_SERVER, {192, 168, 7, 9});
  w.SetText(IDC_EDIT_SERVER_PORT, "7000");
  w.ComboSelect(IDC_COMBO_PROTOCOL, 1);
  w.SetText(IDC_EDIT_TIMEZONE, "-5.5");
  w.SetText(IDC_EDIT_GPRS_USER, "fleet");
  w.SetText(IDC_EDIT_GPRS_PASS, "s3cret, with; marks");
  w.SetText(IDC_EDIT_AUTH2, "+15555550101");
  w.SetText(IDC_EDIT_DNS, "track.example.com");
  w.SetText(IDC_EDIT_DNS_PORT, "9000");
  for (ControlId check : {IDC_CHK_DEVICE_ID, IDC_CHK_ADDR_PORT, IDC_CHK_PROTOCOL, IDC_CHK_TIMEZONE,
                          IDC_CHK_GPRS_LOGIN, IDC_CHK_AUTH2, IDC_CHK_AUTH3, IDC_CHK_DNS}) {
    w.SetChecked(check, true);
  }
  const auto saved = Snapshot();
  const QString path = PathOf("tracker.ini");
  ASSERT_TRUE(w.SaveSettings(path));

  Profile expected;
  expected.deviceId = "12345678901";
  expected.server = ServerAddress{{192, 168, 7, 9}, 7000};
  expected.protocol = TransmitProtocol::Udp;
  expected.timeZone = -5.5f;
  expected.gprsLogin = GprsLogin{"fleet", "s3cret, with; marks"};
  expected.authNumbers[1] = "+15555550101";
  expected.authNumbers[2] = "";
  expected.dns = DnsServer{"track.example.com", 9000};
  const ProfileResult read = ReadProfile(path);
  EXPECT_EQ(read.errors, std::vector<std::string>{});
  EXPECT_EQ(read.profile, expected);
#ifndef _WIN32
  // Windows keeps a file to its owner by the folder's access list, not by mode bits.
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(path.toStdString()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
#endif

  Start({});
  EXPECT_NE(Snapshot(), saved);
  ASSERT_TRUE(Window().LoadSettings(path));
  EXPECT_EQ(Snapshot(), saved);
}

TEST_F(SettingsFileTest, ARefusedFileChangesNothingAndSaysWhichKeyBrokeWhichRule) {
  Window().SetText(IDC_EDIT_APN, "typed");
  Window().SetChecked(IDC_CHK_APN, true);
  const QString refused = PathOf("refused.ini");
  WriteFile(refused,
            "[tracker]\ndevice_id = 1234567890\napn = internet\ndns_name = a\ndns_port = 70000\n");
  const std::string name = refused.toStdString();
  const struct {
    QString path;
    QString detail;
  } cases[] = {
      {refused,
       QString::fromStdString(
           name + ": [tracker] device_id = \"1234567890\": must be exactly 11 digits\n" + name +
           ": [tracker] dns_port = \"70000\": must be a whole number from 0 to 65535")},
      {PathOf("missing.ini"),
       QString::fromStdString(PathOf("missing.ini").toStdString() +
                              ": cannot be read: No such file or directory")},
  };
  for (const auto& c : cases) {
    const auto before = Snapshot();
    bool loaded = true;
    const SeenBox seen = BoxOf([&] { loaded = Window().LoadSettings(c.path); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(seen.text, QStringLiteral("Load Settings Fail!"));
    EXPECT_EQ(seen.detail, c.detail);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SettingsFileTest, TheWindowMenuSavesAndLoadsThroughFileDialogs) {
  QAction* save = MenuAction(IDM_SAVE_SETTINGS);
  QAction* load = MenuAction(IDM_LOAD_SETTINGS);
  ASSERT_NE(save, nullptr);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Save Settings..."));
  EXPECT_EQ(load->text(), QStringLiteral("Load Settings..."));

  // The dialog is filled in as the operator would: a name without its ".ini".
  const auto choose = [](const QString& file, QFileDialog::AcceptMode mode) {
    return [file, mode](QDialog& box) {
      auto* dialog = qobject_cast<QFileDialog*>(&box);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->acceptMode(), mode);
      EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Profiles (*.ini)")});
      EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("ini"));
      dialog->selectFile(file);
      box.accept();  // QFileDialog's own accept(), as the dialog's button calls it
    };
  };
  Window().SetChecked(IDC_CHK_DEVICE_ID, true);
  {
    ModalWatcher watcher(choose(PathOf("chosen"), QFileDialog::AcceptSave));
    save->trigger();
    ASSERT_TRUE(watcher.Seen());
  }
  const ProfileResult read = ReadProfile(PathOf("chosen.ini"));
  ASSERT_TRUE(read.Ok());
  EXPECT_TRUE(read.profile.deviceId);

  Window().SetChecked(IDC_CHK_DEVICE_ID, false);
  Window().SetText(IDC_EDIT_DEVICE_ID, "");
  {
    ModalWatcher watcher(choose(PathOf("chosen.ini"), QFileDialog::AcceptOpen));
    load->trigger();
    ASSERT_TRUE(watcher.Seen());
  }
  EXPECT_TRUE(Window().IsChecked(IDC_CHK_DEVICE_ID));
  EXPECT_EQ(Window().GetText(IDC_EDIT_DEVICE_ID), *read.profile.deviceId);

  // Cancelled: nothing is written and nothing is said.
  Window().SetChecked(IDC_CHK_APN, true);
  ModalWatcher cancel([](QDialog& box) { box.reject(); });
  save->trigger();
  ASSERT_TRUE(cancel.Seen());
  EXPECT_EQ(ReadProfile(PathOf("chosen.ini")).profile, read.profile);
}

TEST_F(SettingsFileTest, AProfileNamedAtStartIsLoadedOrToldOnceTheWindowIsUp) {
  const auto defaults = Snapshot();
  const QString good = PathOf("good.ini");
  WriteFile(good, "[tracker]\napn = m2m.example\ndns_name = a\ndns_port = 80\n");
  Start({.portName = std::nullopt, .profilePath = good});
  EXPECT_EQ(Window().GetText(IDC_EDIT_APN), "m2m.example");
  EXPECT_EQ(Window().GetText(IDC_EDIT_DNS_PORT), "80");
  EXPECT_TRUE(Window().IsChecked(IDC_CHK_APN));
  EXPECT_TRUE(Window().IsChecked(IDC_CHK_DNS));

  const QString bad = PathOf("bad.ini");
  WriteFile(bad, "[tracker]\napn =\n");
  // Its box, over the window, closes before the window is first active: not waited for.
  const SeenBox seen = BoxOf([&] { Show({.portName = std::nullopt, .profilePath = bad}); });
  EXPECT_EQ(seen.text, QStringLiteral("Load Settings Fail!"));
  EXPECT_EQ(seen.detail,
            QString::fromStdString(bad.toStdString() +
                                   ": [tracker] apn = \"\": must be 1 to 94 characters"));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(Snapshot(), defaults);
}

}  // namespace
}  // namespace corvel::testing
