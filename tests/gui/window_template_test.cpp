// The window built from the template: every row's widget, caption, visibility and place, the
// window's font and size, the tab order, and group boxes that stay behind their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <vector>

#include "app/dialog_template.h"
#include "controls/ip_address_edit.h"
#include "tests/gui/window_fixture.h"

namespace corvel::testing {
namespace {

QString Utf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Base units computed here from the font's definition, not through the code under test.
struct ExpectedUnits {
  double x;
  double y;
  explicit ExpectedUnits(const QFont& font)
      : x(QFontMetricsF(font).horizontalAdvance(
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
          52.0),
        y(QFontMetrics(font).height()) {}
  int X(int u) const { return static_cast<int>(std::lround(u * x / 4)); }
  int Y(int u) const { return static_cast<int>(std::lround(u * y / 8)); }
  QRect Rect(const DialogRect& r) const {
    return QRect(QPoint(X(r.x), Y(r.y)), QPoint(X(r.x + r.w) - 1, Y(r.y + r.h) - 1));
  }
};

// The widget for a template row: by id, or for labels and group boxes by caption and place.
QWidget* WidgetFor(ConfigWindow& window, const ControlTemplate& row, const ExpectedUnits& units) {
  if (row.id != IDC_STATIC) return window.Control(row.id);
  for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->geometry() != units.Rect(row.rect)) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == Utf8(row.caption))
      return w;
    if (auto* group = qobject_cast<QGroupBox*>(w); group && group->title() == Utf8(row.caption))
      return w;
  }
  return nullptr;
}

bool HasKind(QWidget* w, const ControlTemplate& row) {
  switch (row.kind) {
    case ControlKind::PushButton:
      return qobject_cast<QPushButton*>(w) != nullptr;
    case ControlKind::CheckBox:
      return qobject_cast<QCheckBox*>(w) != nullptr;
    case ControlKind::GroupBox:
      return qobject_cast<QGroupBox*>(w) != nullptr;
    case ControlKind::Label:
      return qobject_cast<QLabel*>(w) != nullptr;
    case ControlKind::Edit:
      return row.Has(STYLE_MULTILINE) ? qobject_cast<QPlainTextEdit*>(w) != nullptr
                                      : qobject_cast<QLineEdit*>(w) != nullptr;
    case ControlKind::ComboBox:
      return qobject_cast<QComboBox*>(w) != nullptr;
    case ControlKind::IpAddress:
      return qobject_cast<IpAddressEdit*>(w) != nullptr;
  }
  return false;
}

QString CaptionOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

bool TakesTab(const ControlTemplate& row) {
  return row.kind != ControlKind::Label && row.kind != ControlKind::GroupBox &&
         !row.Has(STYLE_HIDDEN);
}

using WindowTemplateTest = WindowTest;

TEST_F(WindowTemplateTest, WindowUsesSongFaceAndTemplateSize) {
  EXPECT_EQ(QFontInfo(Window().font()).family(), QStringLiteral("AR PL UMing CN"));
  EXPECT_EQ(Window().windowTitle(), QStringLiteral("Trevalli V1.0 for Merrow"));
  const ExpectedUnits units(Window().font());
  EXPECT_EQ(Window().size(), QSize(units.X(439), units.Y(359)));
  EXPECT_EQ(Window().minimumSize(), Window().maximumSize());  // fixed frame
  EXPECT_FALSE(Window().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Window().windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(WindowTemplateTest, EveryRowHasItsWidgetCaptionVisibilityAndPlace) {
  const ExpectedUnits units(Window().font());
  int found = 0;
  for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
    SCOPED_TRACE(::testing::Message() << "row " << row.index << " id " << row.id);
    QWidget* w = WidgetFor(Window(), row, units);
    ASSERT_NE(w, nullptr);
    ++found;
    EXPECT_TRUE(HasKind(w, row));
    EXPECT_EQ(w->isVisible(), !row.Has(STYLE_HIDDEN));
    if (row.kind != ControlKind::Edit && row.kind != ControlKind::ComboBox &&
        row.kind != ControlKind::IpAddress) {
      EXPECT_EQ(CaptionOf(w), Utf8(row.caption));
    }
    const QRect expected = units.Rect(row.rect);
    if (row.kind == ControlKind::ComboBox) {
      // The template's height includes the dropped-down list.
      EXPECT_EQ(w->x(), expected.x());
      EXPECT_EQ(w->y(), expected.y());
      EXPECT_EQ(w->width(), expected.width());
      EXPECT_LT(w->height(), expected.height());
    } else {
      EXPECT_EQ(w->geometry(), expected);
    }
  }
  EXPECT_EQ(found, 75);
}

TEST_F(WindowTemplateTest, TabVisitsTheUsableControlsInTemplateOrder) {
  std::vector<ControlId> expected;
  for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
    if (TakesTab(row) && Control(row.id)->isEnabled()) expected.push_back(row.id);
  }
  // Only "Exit" and "Open Com" of the push buttons are enabled at start.
  ASSERT_EQ(expected.front(), IDCANCEL);

  auto owner = [this](QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
      for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
        if (row.id != IDC_STATIC && Control(row.id) == w) return row.id;
      }
    }
    return IDC_STATIC;
  };
  std::vector<ControlId> visited{owner(Focus())};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    Key(Qt::Key_Tab);
    visited.push_back(owner(Focus()));
  }
  EXPECT_EQ(visited, expected);
  Key(Qt::Key_Tab);
  EXPECT_EQ(owner(Focus()), IDCANCEL);  // round again to the first
}

TEST_F(WindowTemplateTest, GroupBoxesNeverCoverTheirControls) {
  for (const ControlTemplate& row : ConfigDialogTemplate().controls) {
    if (row.id == IDC_STATIC || row.group.empty() || row.Has(STYLE_HIDDEN)) continue;
    SCOPED_TRACE(::testing::Message() << "id " << row.id);
    QWidget* control = Control(row.id);
    QWidget* hit = Window().childAt(control->geometry().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == control || control->isAncestorOf(hit));
  }
  // A real click inside a group box reaches the check box under it.
  auto* check = As<QCheckBox>(IDC_CHK_DEVICE_ID);
  QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {}, check->geometry().center());
  EXPECT_TRUE(check->isChecked());
}

}  // namespace
}  // namespace corvel::testing
