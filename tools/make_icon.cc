// Draws the program's icon: 32 x 32 pixels, 16 colours (grey levels), all
// opaque, three lines of black lettering on white: "NOLVAR", "ファイル",
// "変換". Writes <out>/icon.png and <out>/icon.ico (4 bits per pixel), and
// the same drawing at 256 x 256 in smooth greys, <out>/icon-256.png, for
// desktops that show large icons.
//
// Usage: make_icon <out-folder>   (see make_icon.sh)
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kSize = 32;
constexpr int kLevels = 16;

// `text` filled into `box`, stretched to fill it.
void DrawLine(QPainter& painter, const QString& text, const QRectF& box) {
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF bounds = path.boundingRect();
  QTransform fit;
  fit.translate(box.left(), box.top());
  fit.scale(box.width() / bounds.width(), box.height() / bounds.height());
  fit.translate(-bounds.left(), -bounds.top());
  const QPainterPath fitted = fit.map(path);
  painter.fillPath(fitted, Qt::black);
  painter.strokePath(fitted, QPen(Qt::black, 0.5));  // a little bolder
}

void Put16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// An ICO file with one 32 x 32, 4-bit image and an all-opaque mask.
QByteArray IcoOf(const QImage& image) {
  const int xor_row = kSize / 2;  // two pixels a byte; 16 bytes, a multiple of 4
  const int and_row = 4;          // one bit a pixel, padded to 4 bytes
  const std::uint32_t image_bytes = 40 + kLevels * 4 + kSize * (xor_row + and_row);
  QByteArray out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, 1);  // one image
  out.append(static_cast<char>(kSize));
  out.append(static_cast<char>(kSize));
  out.append(static_cast<char>(kLevels));
  out.append('\0');
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, image_bytes);
  Put32(out, 6 + 16);  // offset of the image
  Put32(out, 40);      // BITMAPINFOHEADER
  Put32(out, kSize);
  Put32(out, kSize * 2);  // colour bitmap and mask
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);  // no compression
  Put32(out, kSize * (xor_row + and_row));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, kLevels);
  Put32(out, 0);
  for (int i = 0; i < kLevels; ++i) {
    const QRgb c = image.color(i);
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }
  for (int y = kSize - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < kSize; x += 2) {
      out.append(static_cast<char>((image.pixelIndex(x, y) << 4) | image.pixelIndex(x + 1, y)));
    }
  }
  out.append(QByteArray(kSize * and_row, '\0'));
  return out;
}

// The lettering in black on white at `scale` times 32 x 32 pixels.
QImage Draw(int scale) {
  QImage grey(kSize * scale, kSize * scale, QImage::Format_RGB32);
  grey.fill(Qt::white);
  QPainter painter(&grey);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  DrawLine(painter, QStringLiteral("NOLVAR"), QRectF(1, 1, 30, 8));
  DrawLine(painter, QString::fromUtf8("ファイル"), QRectF(1, 11.5, 30, 8.5));
  DrawLine(painter, QString::fromUtf8("変換"), QRectF(3, 22, 26, 9));
  return grey;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <out-folder>\n");
    return 2;
  }
  const QImage grey = Draw(1);
  QImage icon(kSize, kSize, QImage::Format_Indexed8);
  icon.setColorCount(kLevels);
  for (int i = 0; i < kLevels; ++i) icon.setColor(i, qRgb(i * 17, i * 17, i * 17));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Stretch the levels so that the strokes' cores come out black.
      const int level = std::clamp((qGray(grey.pixel(x, y)) - 64) * 255 / (224 - 64), 0, 255);
      icon.setPixel(x, y, (level + 8) / 17);
    }
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QFile ico(out + QStringLiteral("/icon.ico"));
  const QImage large = Draw(8).convertToFormat(QImage::Format_Grayscale8);
  if (!icon.save(out + QStringLiteral("/icon.png")) || !ico.open(QIODevice::WriteOnly) ||
      ico.write(IcoOf(icon)) < 0 || !large.save(out + QStringLiteral("/icon-256.png"))) {
    std::fprintf(stderr, "make_icon: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
