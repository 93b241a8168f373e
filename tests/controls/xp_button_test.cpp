// The button's pixels, rendered offscreen inside a parent with a loud background so that what
// the button leaves unpainted shows.
#include "controls/xp_button.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <memory>
#include <ostream>

namespace corvel {

void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}

namespace {

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb PARENT{255, 0, 255};
constexpr int WIDTH = 80;
constexpr int HEIGHT = 29;
// Inner rectangle [2, 2, 78, 27).
constexpr int MID_Y = 14;
constexpr int TOP_PROBE_X = 39;  // odd x + top row: a gap of the dotted focus rectangle

Rgb At(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

// Bounding box of the pixels of one colour; empty when there are none.
QRect BoxOf(const QImage& image, const Rgb& colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (At(image, x, y) == colour) {
        box |= QRect(x, y, 1, 1);
      }
    }
  }
  return box;
}

Rgb ToRgb(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

// A top-level window holding a line edit that takes the focus and one button.
class Scene {
 public:
  explicit Scene(const QString& caption, QSize size = {WIDTH, HEIGHT}) {
    // The pointer is the process's own: left on the last scene's button, it would rest on this
    // one's the moment it is shown, and on a slow machine the hover could come before the grab.
    QCursor::setPos(QPoint(4000, 4000));
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(PARENT.red, PARENT.green, PARENT.blue));
    host->setPalette(palette);
    host->resize(size.width() + 40, size.height() + 60);
    sink = new QLineEdit(host.get());
    sink->setGeometry(5, size.height() + 25, 30, 20);
    button = new XPButton(caption, host.get());
    button->setGeometry(10, 10, size.width(), size.height());
    host->show();
    host->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
    sink->setFocus();
    PointerAway();
  }

  void PointerAway() { QTest::mouseMove(host.get(), QPoint(2, host->height() - 2)); }

  bool Hover() {
    QTest::mouseMove(button, button->rect().center());
    return QTest::qWaitFor([this] { return button->IsHovering(); }, 2000);
  }

  bool Focus() {
    button->setFocus();
    return QTest::qWaitFor([this] { return button->hasFocus(); }, 2000);
  }

  // What the screen shows where the button is, parent included.
  QImage Grab() const {
    return host->grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  QLineEdit* sink = nullptr;
  XPButton* button = nullptr;
};

struct LookCase {
  const char* name;
  bool focus = false;
  bool hover = false;
  bool pressed = false;
  bool disabled = false;
  bool isDefault = false;
  Rgb top;          // top gradient row, middle
  Rgb bottomRow;    // bottom gradient row at its last column, which no pen touches
  Rgb left;         // outer column of the left pen
  Rgb right;        // outer column of the right pen
  Rgb bottomFrame;  // bottom gradient row, middle
};

constexpr Rgb HOVER_LEFT{250, 196, 88};
constexpr Rgb HOVER_RIGHT{251, 202, 106};
constexpr Rgb HOVER_TOP{252, 210, 121};
constexpr Rgb HOVER_BOTTOM{229, 151, 0};
constexpr Rgb FOCUS_LEFT{153, 198, 252};
constexpr Rgb FOCUS_RIGHT{162, 189, 252};
constexpr Rgb FOCUS_TOP_BOTTOM{162, 201, 255};

const LookCase LOOK_CASES[] = {
    {.name = "at rest",
     .top = WHITE,
     .bottomRow = {45, 45, 129},
     .left = WHITE,
     .right = WHITE,
     .bottomFrame = {45, 45, 129}},
    {.name = "focused",
     .focus = true,
     .top = FOCUS_TOP_BOTTOM,
     .bottomRow = {45, 45, 98},
     .left = FOCUS_LEFT,
     .right = FOCUS_RIGHT,
     .bottomFrame = FOCUS_TOP_BOTTOM},
    {.name = "hovering",
     .hover = true,
     .top = HOVER_TOP,
     .bottomRow = {98, 98, 129},
     .left = HOVER_LEFT,
     .right = HOVER_RIGHT,
     .bottomFrame = HOVER_BOTTOM},
    {.name = "hovering while focused",
     .focus = true,
     .hover = true,
     .top = HOVER_TOP,
     .bottomRow = {98, 98, 45},
     .left = HOVER_LEFT,
     .right = HOVER_RIGHT,
     .bottomFrame = HOVER_BOTTOM},
    {.name = "pressed",
     .pressed = true,
     .top = WHITE,
     .bottomRow = {45, 45, 98},
     .left = WHITE,
     .right = WHITE,
     .bottomFrame = {45, 45, 98}},
    {.name = "disabled",
     .disabled = true,
     .top = WHITE,
     .bottomRow = {45, 45, 129},
     .left = WHITE,
     .right = WHITE,
     .bottomFrame = {45, 45, 129}},
    {.name = "default only",
     .isDefault = true,
     .top = WHITE,
     .bottomRow = {45, 45, 98},
     .left = WHITE,
     .right = WHITE,
     .bottomFrame = {45, 45, 98}},
};

TEST(XPButtonPixels, EachStatePaintsItsGradientFrameAndCaption) {
  for (const LookCase& c : LOOK_CASES) {
    SCOPED_TRACE(c.name);
    Scene scene(QStringLiteral("Set"));
    if (c.focus) {
      ASSERT_TRUE(scene.Focus());
    }
    if (c.hover) {
      ASSERT_TRUE(scene.Hover());
    }
    scene.button->setDown(c.pressed);
    scene.button->setEnabled(!c.disabled);
    scene.button->setDefault(c.isDefault);
    const QImage image = scene.Grab();

    EXPECT_EQ(At(image, TOP_PROBE_X, 2), c.top);
    EXPECT_EQ(At(image, 77, 27), c.bottomRow);
    EXPECT_EQ(At(image, 1, MID_Y), c.left);
    EXPECT_EQ(At(image, 78, MID_Y), c.right);
    EXPECT_EQ(At(image, TOP_PROBE_X, 27), c.bottomFrame);

    const bool dotted = c.focus && !c.hover;
    const Rgb inverted{93, 54, 0};  // the focus pen's top colour inverted
    EXPECT_EQ(At(image, 2, 2) == inverted, dotted);

    const QRect navy = BoxOf(image, CAPTION_COLOUR);
    if (c.disabled) {
      EXPECT_TRUE(navy.isEmpty());
      EXPECT_FALSE(BoxOf(image, ToRgb(scene.button->palette().color(QPalette::Dark))).isEmpty());
    } else {
      EXPECT_FALSE(navy.isEmpty());
      EXPECT_TRUE(QRect(2, 2, 76, 25).contains(navy));
    }
  }
}

TEST(XPButtonPixels, RoundedFrameLeavesTheCornersToTheParent) {
  Scene scene(QStringLiteral("Set"));
  const QImage image = scene.Grab();
  constexpr int R = WIDTH - 1;
  constexpr int B = HEIGHT - 1;
  struct Probe {
    int x;
    int y;
    Rgb expected;
  };
  const Probe probes[] = {
      // Each corner: the outermost pixel is the parent's, its two neighbours are frame, the
      // diagonal one is inside.
      {0, 0, PARENT},          {1, 0, BLACK},         {0, 1, BLACK},     {1, 1, WHITE},
      {R, 0, PARENT},          {R - 1, 0, BLACK},     {R, 1, BLACK},     {R - 1, 1, WHITE},
      {0, B, PARENT},          {1, B, BLACK},         {0, B - 1, BLACK}, {1, B - 1, WHITE},
      {R, B, PARENT},          {R - 1, B, BLACK},     {R, B - 1, BLACK}, {R - 1, B - 1, WHITE},
      {WIDTH / 2, 0, BLACK},   {WIDTH / 2, B, BLACK}, {0, MID_Y, BLACK}, {R, MID_Y, BLACK},
      {2, 3, {249, 249, 251}},  // row 3 takes brush 2
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(At(image, p.x, p.y), p.expected) << p.x << "," << p.y;
  }
}

TEST(XPButtonPixels, PressedMovesTheCaptionOnePixelRightAndDown) {
  Scene scene(QStringLiteral("Set"));
  const QRect atRest = BoxOf(scene.Grab(), CAPTION_COLOUR);
  scene.button->setDown(true);
  const QRect pressed = BoxOf(scene.Grab(), CAPTION_COLOUR);
  ASSERT_FALSE(atRest.isEmpty());
  EXPECT_EQ(pressed, atRest.translated(1, 1));
}

TEST(XPButtonPixels, AmpersandCountsForCentringButIsNotDrawn) {
  Scene plain(QStringLiteral("Set"));
  Scene mnemonic(QStringLiteral("&Set"));
  const QRect plainBox = BoxOf(plain.Grab(), CAPTION_COLOUR);
  const QRect mnemonicBox = BoxOf(mnemonic.Grab(), CAPTION_COLOUR);
  const QFontMetrics metrics(plain.button->font());
  const int shift = metrics.horizontalAdvance(QStringLiteral("&Set")) / 2 -
                    metrics.horizontalAdvance(QStringLiteral("Set")) / 2;
  ASSERT_GT(shift, 0);
  EXPECT_EQ(mnemonicBox.left(), plainBox.left() - shift);
  EXPECT_EQ(mnemonicBox.right(), plainBox.right() - shift);  // no ampersand after "Set"
  EXPECT_GT(mnemonicBox.bottom(), plainBox.bottom());        // the underline under "S"
}

TEST(XPButtonPixels, CaptionBeyond259CharactersIsNeitherMeasuredNorDrawn) {
  const QString kept = QString(258, QLatin1Char('i')) + QLatin1Char('W');
  Scene exact(kept, {400, HEIGHT});
  Scene longer(kept + QString(40, QLatin1Char('W')), {400, HEIGHT});
  const QImage image = exact.Grab();
  ASSERT_FALSE(BoxOf(image, CAPTION_COLOUR).isEmpty());
  EXPECT_EQ(image, longer.Grab());
}

TEST(XPButtonPixels, NoInnerHeightPaintsNoGradient) {
  Scene scene(QString(), {WIDTH, 4});
  const QImage image = scene.Grab();
  EXPECT_EQ(At(image, WIDTH / 2, 0), BLACK);
  EXPECT_EQ(At(image, 10, 2), WHITE);
}

TEST(XPButtonHover, HoverOnFirstRestLeaveClearsIt) {
  Scene scene(QStringLiteral("Set"));
  ASSERT_FALSE(scene.button->IsHovering());
  ASSERT_TRUE(scene.Hover());
  EXPECT_EQ(At(scene.Grab(), 1, MID_Y), HOVER_LEFT);

  QTest::mouseMove(scene.button, scene.button->rect().center() + QPoint(3, 1));
  EXPECT_TRUE(scene.button->IsHovering());

  scene.PointerAway();
  EXPECT_FALSE(scene.button->IsHovering());
  EXPECT_EQ(At(scene.Grab(), 1, MID_Y), WHITE);

  ASSERT_TRUE(scene.Hover());  // a new request after the leave
}

}  // namespace
}  // namespace corvel
