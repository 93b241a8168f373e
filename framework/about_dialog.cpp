#include "framework/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_template.h"
#include "framework/app_icon.h"
#include "framework/dialog_units.h"
#include "framework/song_font.h"
#include "framework/utf8_text.h"

namespace corvel {
namespace {

constexpr int ICON_SIZE = 32;

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  const AboutTemplate& t = AboutBoxTemplate();
  setFont(TemplateFont(t.fontFace, t.fontPointSize));
  setWindowTitle(Utf8(t.caption));
  const DialogUnits units = DialogUnits::ForFont(font());
  setFixedSize(units.X(t.width), units.Y(t.height));

  // An icon control shows the icon at its own size from the template's corner.
  auto* icon = new QLabel(this);
  const QRect iconRect = units.ToPixels(t.iconRect);
  icon->setPixmap(AppIcon(IDR_MAINFRAME).pixmap(ICON_SIZE, ICON_SIZE));
  icon->setGeometry(iconRect.x(), iconRect.y(), ICON_SIZE, ICON_SIZE);

  text = new QLabel(Utf8(t.text), this);
  text->setTextFormat(Qt::PlainText);
  text->setGeometry(units.ToPixels(t.textRect));

  ok = new QPushButton(Utf8(t.okCaption), this);
  ok->setGeometry(units.ToPixels(t.okRect));
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace corvel

// The meta-object code compiles with this file rather than in a unit of its own that would parse
// the Qt headers a second time.
#include "moc_about_dialog.cpp"
