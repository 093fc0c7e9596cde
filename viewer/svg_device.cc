#include "viewer/svg_device.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QTextItem>

namespace nolvar {
namespace {

constexpr int kDpi = 96;

QByteArray Number(qreal value) {
  QByteArray text = QByteArray::number(value, 'f', 2);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text == "-0" ? QByteArray("0") : text;
}

QByteArray Escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

QByteArray ColorText(const QColor& color) { return color.name(QColor::HexRgb).toLatin1(); }

// Families a reader of the SVG may have, after the one the text was laid
// out in: Japanese fonts of Windows and Linux, then the generic family.
constexpr const char* kFallbackFamilies[] = {"Yu Gothic",  "Meiryo",           "MS PGothic",
                                             "IPAPGothic", "Noto Sans CJK JP", "sans-serif"};

// The font-family list of `font`: the family Qt found for it (not Qt's own
// aliases such as "Sans Serif", which no other program knows), then the
// fallbacks.
QByteArray FamilyList(const QFont& font) {
  QStringList families;
  const QString found = QFontInfo(font).family();
  if (!found.isEmpty()) families << found;
  for (const char* family : kFallbackFamilies) {
    if (!families.contains(QLatin1String(family), Qt::CaseInsensitive)) families << family;
  }
  QByteArray list;
  for (const QString& family : families) {
    if (!list.isEmpty()) list += ", ";
    list += family == QLatin1String("sans-serif") ? QByteArray("sans-serif")
                                                  : "'" + Escaped(family) + "'";
  }
  return list;
}

// The SVG path data of `path`, mapped through `transform`.
QByteArray PathData(const QPainterPath& path, const QTransform& transform) {
  QByteArray d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QPointF p = transform.map(QPointF(e.x, e.y));
    switch (e.type) {
      case QPainterPath::MoveToElement:
        d += 'M';
        break;
      case QPainterPath::LineToElement:
        d += 'L';
        break;
      case QPainterPath::CurveToElement:
        d += 'C';
        break;
      case QPainterPath::CurveToDataElement:
        d += ' ';
        break;
    }
    d += Number(p.x()) + ',' + Number(p.y());
  }
  return d;
}

}  // namespace

// Writes every drawing call as an SVG element in device coordinates; a
// change of clip closes the group of the last clip and opens another.
class SvgPaintEngine : public QPaintEngine {
 public:
  SvgPaintEngine(QSize size, QString title)
      : QPaintEngine(AllFeatures), size_(size), title_(std::move(title)) {}

  const QByteArray& document() const { return out_; }

  bool begin(QPaintDevice*) override {
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
        Number(size_.width()) + "\" height=\"" + Number(size_.height()) + "\" viewBox=\"0 0 " +
        Number(size_.width()) + ' ' + Number(size_.height()) + "\">\n<title>" + Escaped(title_) +
        "</title>\n";
    clips_ = 0;
    in_clip_group_ = false;
    return true;
  }

  bool end() override {
    CloseClipGroup();
    out_ += "</svg>\n";
    return true;
  }

  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen) pen_ = state.pen();
    if (dirty & DirtyBrush) brush_ = state.brush();
    if (dirty & DirtyTransform) transform_ = state.transform();
    if (dirty & DirtyFont) font_ = state.font();
    if (dirty & DirtyOpacity) opacity_ = state.opacity();
    if (dirty & DirtyHints) smooth_ = state.renderHints().testFlag(QPainter::Antialiasing);
    if (dirty & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) UpdateClip();
  }

  void drawPath(const QPainterPath& path) override {
    if (path.isEmpty()) return;
    out_ += "<path d=\"" + PathData(path, transform_) + '"';
    if (path.fillRule() == Qt::OddEvenFill) out_ += " fill-rule=\"evenodd\"";
    WritePaint(true);
    out_ += "/>\n";
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count <= 0) return;
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i) path.lineTo(points[i]);
    if (mode != PolylineMode) path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    out_ += "<path d=\"" + PathData(path, transform_) + (mode != PolylineMode ? "Z\"" : "\"");
    if (mode == OddEvenMode) out_ += " fill-rule=\"evenodd\"";
    WritePaint(mode != PolylineMode);
    out_ += "/>\n";
  }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags) override {
    const QImage part =
        source.toAlignedRect() == image.rect() ? image : image.copy(source.toRect());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    part.save(&buffer, "PNG");
    out_ += "<image x=\"" + Number(r.x()) + "\" y=\"" + Number(r.y()) + "\" width=\"" +
            Number(r.width()) + "\" height=\"" + Number(r.height()) +
            "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\"" +
            TransformAttribute() + Opacity("opacity", 1.0) +
            " xlink:href=\"data:image/png;base64," + png.toBase64() + "\"/>\n";
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QFont font = item.font();
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;
    out_ += "<text x=\"" + Number(p.x()) + "\" y=\"" + Number(p.y()) + '"' + TransformAttribute() +
            " font-family=\"" + FamilyList(font) + "\" font-size=\"" + Number(px) + '"';
    if (font.bold()) out_ += " font-weight=\"bold\"";
    if (font.italic()) out_ += " font-style=\"italic\"";
    out_ += " fill=\"" + ColorText(pen_.color()) + '"' +
            Opacity("fill-opacity", pen_.color().alphaF()) + " xml:space=\"preserve\">" +
            Escaped(item.text()) + "</text>\n";
  }

  Type type() const override { return QPaintEngine::SVG; }

 private:
  QByteArray TransformAttribute() const {
    if (transform_.isIdentity()) return {};
    const QTransform& t = transform_;
    return " transform=\"matrix(" + Number(t.m11()) + ' ' + Number(t.m12()) + ' ' +
           Number(t.m21()) + ' ' + Number(t.m22()) + ' ' + Number(t.dx()) + ' ' + Number(t.dy()) +
           ")\"";
  }

  // ` name="v"` for an opacity below one, the painter's own included.
  QByteArray Opacity(const char* name, qreal alpha) const {
    const qreal value = alpha * opacity_;
    if (value >= 1.0) return {};
    return QByteArray(" ") + name + "=\"" + Number(value) + '"';
  }

  // The stroke of the pen and, when `fills`, the fill of the brush; shapes
  // painted without antialiasing keep their edges sharp (cells side by side
  // show no seams).
  void WritePaint(bool fills) {
    if (!smooth_) out_ += " shape-rendering=\"crispEdges\"";
    if (fills && brush_.style() != Qt::NoBrush) {
      out_ += " fill=\"" + ColorText(brush_.color()) + '"' +
              Opacity("fill-opacity", brush_.color().alphaF());
    } else {
      out_ += " fill=\"none\"";
    }
    if (pen_.style() == Qt::NoPen || pen_.brush().style() == Qt::NoBrush) {
      out_ += " stroke=\"none\"";
      return;
    }
    // A cosmetic pen keeps its width whatever the transform; the plots
    // draw in device pixels, so the width stands as it is.
    const qreal width = pen_.widthF() > 0 ? pen_.widthF() : 1.0;
    out_ += " stroke=\"" + ColorText(pen_.color()) + '"' +
            Opacity("stroke-opacity", pen_.color().alphaF()) + " stroke-width=\"" + Number(width) +
            '"';
    if (pen_.style() != Qt::SolidLine) {
      QByteArray dashes;
      for (qreal length : pen_.dashPattern()) {
        dashes += (dashes.isEmpty() ? "" : ",") + Number(length * width);
      }
      if (!dashes.isEmpty()) out_ += " stroke-dasharray=\"" + dashes + '"';
    }
    switch (pen_.capStyle()) {
      case Qt::FlatCap:
        out_ += " stroke-linecap=\"butt\"";
        break;
      case Qt::RoundCap:
        out_ += " stroke-linecap=\"round\"";
        break;
      default:
        out_ += " stroke-linecap=\"square\"";
    }
    if (pen_.joinStyle() == Qt::RoundJoin) out_ += " stroke-linejoin=\"round\"";
    if (pen_.joinStyle() == Qt::BevelJoin) out_ += " stroke-linejoin=\"bevel\"";
  }

  // Clips come as the bounding rectangle of the painter's clip, in device
  // coordinates: the plots clip to rectangles only.
  void UpdateClip() {
    CloseClipGroup();
    QPainter* p = painter();
    if (p == nullptr || !p->hasClipping()) return;
    const QRectF clip = p->transform().mapRect(p->clipBoundingRect());
    const QByteArray id = "clip" + QByteArray::number(++clips_);
    out_ += "<clipPath id=\"" + id + "\"><rect x=\"" + Number(clip.x()) + "\" y=\"" +
            Number(clip.y()) + "\" width=\"" + Number(clip.width()) + "\" height=\"" +
            Number(clip.height()) + "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
    in_clip_group_ = true;
  }

  void CloseClipGroup() {
    if (!in_clip_group_) return;
    out_ += "</g>\n";
    in_clip_group_ = false;
  }

  const QSize size_;
  const QString title_;
  QByteArray out_;
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  QFont font_;
  qreal opacity_ = 1.0;
  bool smooth_ = false;  // antialiased: else edges stay on whole pixels
  int clips_ = 0;
  bool in_clip_group_ = false;
};

SvgDevice::SvgDevice(QSize size, const QString& title)
    : size_(size), engine_(std::make_unique<SvgPaintEngine>(size, title)) {}

SvgDevice::~SvgDevice() = default;

QByteArray SvgDevice::document() const { return engine_->document(); }

QPaintEngine* SvgDevice::paintEngine() const { return engine_.get(); }

int SvgDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      return qRound(size_.width() * 25.4 / kDpi);
    case PdmHeightMM:
      return qRound(size_.height() * 25.4 / kDpi);
    case PdmNumColors:
      return 0x7fffffff;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return kDpi;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
  }
}

}  // namespace nolvar
