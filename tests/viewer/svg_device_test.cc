#include "viewer/svg_device.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <map>
#include <vector>

namespace nolvar {
namespace {

// The elements of an SVG document with their attributes, in document order;
// fails the test when the document is not well-formed XML.
struct Element {
  QString name;
  std::map<QString, QString> attributes;
  QString text;
};

std::vector<Element> Elements(const QByteArray& document) {
  std::vector<Element> elements;
  QXmlStreamReader xml(document);
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      Element e{xml.name().toString(), {}, {}};
      for (const QXmlStreamAttribute& a : xml.attributes()) {
        e.attributes[a.qualifiedName().toString()] = a.value().toString();
      }
      elements.push_back(e);
    } else if (xml.isCharacters() && !elements.empty()) {
      elements.back().text += xml.text().trimmed();  // the line breaks between elements
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return elements;
}

const Element* Find(const std::vector<Element>& elements, const QString& name, int nth = 0) {
  for (const Element& e : elements) {
    if (e.name == name && nth-- == 0) return &e;
  }
  return nullptr;
}

// What a plot paints comes out as its SVG elements, in device coordinates,
// with their colours, dashes, clip and text.
TEST(SvgDeviceTest, WritesWhatIsPaintedAsElements) {
  SvgDevice svg(QSize(200, 100), QStringLiteral("周波数 & <レベル>"));
  QPainter painter(&svg);
  painter.translate(10, 20);
  painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::DashLine));
  painter.drawLine(QPointF(0, 0), QPointF(50, 0));
  painter.setClipRect(QRectF(0, 0, 100, 50));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 255, 128));
  painter.drawRect(QRectF(5, 5, 10, 10));
  painter.setClipping(false);
  painter.setPen(QColor(0, 128, 0));
  painter.drawText(QPointF(3, 4), QStringLiteral("1952012 kHz"));
  QImage image(2, 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  painter.drawImage(QRectF(0, 0, 40, 20), image);
  painter.end();

  const std::vector<Element> elements = Elements(svg.document());
  const Element* root = Find(elements, "svg");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->attributes.at("viewBox"), "0 0 200 100");
  const Element* title = Find(elements, "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, QStringLiteral("周波数 & <レベル>"));

  const Element* line = Find(elements, "path", 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->attributes.at("d"), "M10,20L60,20");  // translated into the device
  EXPECT_EQ(line->attributes.at("stroke"), "#ff0000");
  EXPECT_EQ(line->attributes.at("stroke-width"), "2");
  EXPECT_TRUE(line->attributes.count("stroke-dasharray"));

  const Element* clip = Find(elements, "rect");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->attributes.at("x"), "10");
  EXPECT_EQ(clip->attributes.at("y"), "20");
  EXPECT_EQ(clip->attributes.at("width"), "100");
  const Element* group = Find(elements, "g");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->attributes.at("clip-path"), "url(#clip1)");

  const Element* box = Find(elements, "path", 1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->attributes.at("fill"), "#0000ff");
  EXPECT_EQ(box->attributes.at("fill-opacity"), "0.5");
  EXPECT_EQ(box->attributes.at("stroke"), "none");

  const Element* text = Find(elements, "text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "1952012 kHz");
  EXPECT_EQ(text->attributes.at("fill"), "#008000");
  EXPECT_EQ(text->attributes.at("transform"), "matrix(1 0 0 1 10 20)");

  const Element* picture = Find(elements, "image");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->attributes.at("width"), "40");
  EXPECT_TRUE(picture->attributes.at("xlink:href").startsWith("data:image/png;base64,"));
}

}  // namespace
}  // namespace nolvar
