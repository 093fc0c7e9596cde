#include "viewer/line_style.h"

#include <iterator>

namespace nolvar {
namespace {

constexpr QRgb kKelly[] = {
    0xF3C300,  // vivid yellow
    0x875692,  // strong purple
    0xF38400,  // vivid orange
    0xA1CAF1,  // very light blue
    0xBE0032,  // vivid red
    0xC2B280,  // greyish yellow
    0x848482,  // medium grey
    0x008856,  // vivid green
    0xE68FAC,  // strong purplish pink
    0x0067A5,  // strong blue
    0xF99379,  // strong yellowish pink
    0x604E97,  // strong violet
    0xF6A600,  // vivid orange yellow
    0xB3446C,  // strong purplish red
    0xDCD300,  // vivid greenish yellow
    0x882D17,  // strong reddish brown
    0x8DB600,  // vivid yellowish green
    0x654522,  // deep yellowish brown
    0xE25822,  // vivid reddish orange
    0x2B3D26,  // dark olive green
};
constexpr int kColours = static_cast<int>(std::size(kKelly));
constexpr Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

}  // namespace

QColor LineColour(int i) { return QColor::fromRgb(kKelly[i % kColours]); }

Qt::PenStyle LineDash(int i) {
  return kDashes[i / kColours % static_cast<int>(std::size(kDashes))];
}

}  // namespace nolvar
