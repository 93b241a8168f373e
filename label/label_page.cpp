#include "label/label_page.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "label/label_layout.h"
#include "label/label_symbols.h"
#include "label/label_text.h"
#include "label/pdf_media_box.h"

namespace corvel {
namespace {

// Each row's runs of dark modules as one rectangle each, every edge on a whole module.
void DrawModules(QPainter& painter, const ModuleGrid& grid, const SymbolPlace& place) {
  const int rowHeight = place.ink.height / grid.rows;
  for (int row = 0; row < grid.rows; ++row) {
    int column = 0;
    while (column < grid.columns) {
      if (!grid.Dark(row, column)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < grid.columns && grid.Dark(row, column)) ++column;
      painter.fillRect(place.ink.x + first * place.module, place.ink.y + row * rowHeight,
                       (column - first) * place.module, rowHeight, Qt::black);
    }
  }
}

QFont Face(int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(LABEL_FONT));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// The text in its line: at its size, or no smaller than `leastSize` when it is wider than the
// line (a device ID of other than digits), then cut with an ellipsis to the line's width.
void DrawLine(QPainter& painter, const TextPlace& place, const std::string& utf8, int leastSize) {
  const QString text = QString::fromStdString(utf8);
  QFont font = Face(place.pixelSize, place.bold);
  qreal width = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
  if (width > place.box.width && leastSize < place.pixelSize) {
    const int fitting = static_cast<int>(place.pixelSize * place.box.width / width);
    font.setPixelSize(std::max(leastSize, fitting));
  }
  const QFontMetricsF metrics(font, painter.device());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, place.box.width);
  width = metrics.horizontalAdvance(shown);
  const qreal x = place.centred ? place.box.x + (place.box.width - width) / 2 : place.box.x;
  painter.setFont(font);
  painter.drawText(QPointF(x, place.baseline), shown);
}

void Draw(QPainter& painter, const LabelLayout& layout, const ModuleGrid& qr,
          const ModuleGrid& code128, const LabelFacts& facts) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawModules(painter, qr, layout.qr);
  DrawModules(painter, code128, layout.code128);
  painter.setPen(Qt::black);
  const int smallSize = layout.profile.pixelSize;
  if (facts.deviceId) {
    DrawLine(painter, layout.deviceId, *facts.deviceId, smallSize);
  } else {
    TextPlace none = layout.deviceId;
    none.pixelSize = smallSize;
    none.bold = false;
    DrawLine(painter, none, "no device ID", smallSize);
  }
  DrawLine(painter, layout.profile, facts.profile, smallSize);
  DrawLine(painter, layout.date, LabelDate(facts.configured), smallSize);
  DrawLine(painter, layout.station, facts.station, smallSize);
  DrawLine(painter, layout.imei, facts.imei, smallSize);
}

struct Page {
  const LabelLayout& layout;
  const ModuleGrid& qr;
  const ModuleGrid& code128;
  const LabelFacts& facts;
  const LabelSize& size;
};

QSizeF ExactPoints(const LabelSize& size) {
  constexpr double POINTS_PER_MM = 72 / 25.4;
  return {size.widthMm * POINTS_PER_MM, size.heightMm * POINTS_PER_MM};
}

// The page as the PDF writer makes it; `written`: its size in the whole points it writes. With
// `forExactSize`, the drawing is moved so that its top is the exact page's top, once the page's
// box has been written exactly.
std::optional<QByteArray> Render(const Page& page, bool forExactSize, QSize& written,
                                 std::string& error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(LABEL_DPI);
  writer.setTitle(QString::fromStdString(LabelTitle(page.facts.imei)));
  writer.setCreator(QStringLiteral("Corvel Config"));
  // ExactMatch: a size near a standard one is not taken for it.
  const QPageSize pageSize(QSizeF(page.size.widthMm, page.size.heightMm), QPageSize::Millimeter,
                           QString(), QPageSize::ExactMatch);
  if (!writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()))) {
    error = "the PDF writer refused a page of " + LabelSizeText(page.size) + " mm";
    return std::nullopt;
  }
  written = writer.pageLayout().fullRectPoints().size();
  QPainter painter;
  if (!painter.begin(&writer)) {
    error = "the PDF writer could not begin the page";
    return std::nullopt;
  }
  // The writer turns the page over from its rounded height: y = 0 is that height's top.
  if (forExactSize) {
    painter.translate(0, (written.height() - ExactPoints(page.size).height()) * LABEL_DPI / 72);
  }
  Draw(painter, page.layout, page.qr, page.code128, page.facts);
  painter.end();
  return buffer.data();
}

// What a page needs, encoded and laid out.
class PreparedLabel final : public LabelDrawing {
 public:
  PreparedLabel(LabelLayout placed, ModuleGrid qrModules, ModuleGrid barModules, LabelFacts what,
                LabelSize sized)
      : layout(placed),
        qr(std::move(qrModules)),
        code128(std::move(barModules)),
        facts(std::move(what)),
        size(sized) {}

  Page AsPage() const { return {layout, qr, code128, facts, size}; }

  void Paint(QPainter& painter, int dpi) const override {
    painter.save();
    painter.scale(static_cast<qreal>(dpi) / LABEL_DPI, static_cast<qreal>(dpi) / LABEL_DPI);
    Draw(painter, layout, qr, code128, facts);
    painter.restore();
  }

 private:
  const LabelLayout layout;
  const ModuleGrid qr;
  const ModuleGrid code128;
  const LabelFacts facts;
  const LabelSize size;
};

std::unique_ptr<PreparedLabel> Prepare(const LabelFacts& facts, const LabelSize& size,
                                       std::string& error) {
  if (!IsImei(facts.imei)) {
    error = "'" + facts.imei + "' is not an IMEI of 15 digits";
    return nullptr;
  }
  // The layout's room for each line is DejaVu Sans': another face might not keep to it.
  if (QFontInfo(Face(100, false)).family() != QLatin1String(LABEL_FONT)) {
    error = std::string("the font ") + LABEL_FONT + " is not installed";
    return nullptr;
  }
  auto code128 = Code128Modules(facts.imei, error);
  auto qr = code128 ? QrModules(LabelQrText(facts), error) : std::nullopt;
  if (!qr) return nullptr;
  const auto layout = LayOutLabel(size, {code128->columns, qr->columns});
  if (!layout) {
    error = "its barcodes do not fit a label of " + LabelSizeText(size) + " mm";
    return nullptr;
  }
  return std::make_unique<PreparedLabel>(*layout, std::move(*qr), std::move(*code128), facts, size);
}

}  // namespace

std::unique_ptr<LabelDrawing> LabelDrawing::Make(const LabelFacts& facts, const LabelSize& size,
                                                 std::string& error) {
  return Prepare(facts, size, error);
}

bool LoadLabelFont() {
#ifdef Q_OS_WIN
  static const bool loaded = [] {
    bool all = true;
    for (const auto* file :
         {":/corvel-labels/DejaVuSans.ttf", ":/corvel-labels/DejaVuSans-Bold.ttf"}) {
      all = QFontDatabase::addApplicationFont(QLatin1String(file)) >= 0 && all;
    }
    return all;
  }();
  return loaded;
#else
  // Linux takes the system's DejaVu Sans (the packages depend on it).
  return true;
#endif
}

std::optional<QByteArray> LabelPdf(const LabelFacts& facts, const LabelSize& size,
                                   std::string& error) {
  const auto prepared = Prepare(facts, size, error);
  if (!prepared) return std::nullopt;
  const Page page = prepared->AsPage();
  // Drawn for the exact page, its top where the writer's rounded one would be; a writer that
  // writes its page box otherwise keeps its own page.
  QSize written;
  auto pdf = Render(page, true, written, error);
  if (pdf && !WriteExactMediaBox(*pdf, written, ExactPoints(size))) {
    pdf = Render(page, false, written, error);
  }
  return pdf;
}

}  // namespace corvel
