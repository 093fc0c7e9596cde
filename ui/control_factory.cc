#include "ui/control_factory.h"

#include <QColor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <cmath>
#include <limits>

#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/layout_table.h"
#include "ui/ui_fonts.h"

namespace nolvar {
namespace {

QString Text(const ControlSpec& design) {
  return design.text ? QString::fromUtf8(design.text) : QString();
}

QWidget* Create(const ControlSpec& design, QWidget* parent) {
  switch (design.kind) {
    case ControlKind::kFrame:
      return new QGroupBox(Text(design), parent);
    case ControlKind::kTextBox: {
      auto* box = new QLineEdit(Text(design), parent);
      // Text boxes have no length limit (Qt's default cuts at 32,767).
      box->setMaxLength(std::numeric_limits<int>::max());
      return box;
    }
    case ControlKind::kLabel: {
      auto* label = new QLabel(Text(design), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::kButton:
    case ControlKind::kGraphicalButton: {
      auto* button = new QPushButton(Text(design), parent);
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
    case ControlKind::kDriveList:
      return new DriveList(parent);
    case ControlKind::kDirList:
      return new DirList(parent);
    case ControlKind::kFileList:
      return new FileList(parent);
    case ControlKind::kProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::kStatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->setSizeGripEnabled(false);
      auto* panel = new QLabel(bar);
      panel->setObjectName(QStringLiteral("StatusBar1Panel1"));
      bar->addWidget(panel);
      return bar;
    }
  }
  return nullptr;
}

// Frames are drawn as the designer's frames are: an etched line all round
// with the caption standing in it, and the whole frame in its background
// colour (some widget styles shade the inside of a group box instead).
QString FrameStyle(const QWidget* frame, const QString& colour) {
  const int line = QFontMetrics(frame->font()).height() / 2;
  QString style =
      QStringLiteral("QGroupBox { border: 2px groove #c0c0c0; margin-top: %1px;").arg(line);
  if (!colour.isEmpty()) {
    style += QStringLiteral(" background-color: %1; background-clip: margin;").arg(colour);
  }
  return style + QStringLiteral(
                     " } QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                     " padding: 0px 1px; background-color: %1; }")
                     .arg(colour.isEmpty() ? QStringLiteral("palette(window)") : colour);
}

// Colours go through style sheets: every widget style draws them, where a
// palette colour is ignored by some.
void Paint(const ControlSpec& design, QWidget* control) {
  const QString colour = design.colour == kNoColour
                             ? QString()
                             : QColor::fromRgb(static_cast<QRgb>(design.colour)).name();
  switch (design.kind) {
    case ControlKind::kFrame:
      control->setStyleSheet(FrameStyle(control, colour));
      break;
    case ControlKind::kGraphicalButton:
      control->setStyleSheet(QStringLiteral("QPushButton { background-color: %1;"
                                            " border: 2px outset %1; }"
                                            " QPushButton:pressed { border-style: inset; }")
                                 .arg(colour));
      break;
    case ControlKind::kLabel:
      if (!colour.isEmpty()) {
        control->setStyleSheet(QStringLiteral("QLabel { background-color: %1; }").arg(colour));
      }
      break;
    default:
      break;
  }
}

// The width a text box gives its text: what the style leaves inside the
// frame, less the line edit's own margin of 2 pixels on each side.
int TextWidth(QLineEdit* box) {
  QStyleOptionFrame option;
  option.initFrom(box);
  option.rect = box->rect();
  option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
  const QMargins margins = box->textMargins();
  return contents.width() - margins.left() - margins.right() - 2 * 2;
}

// Where the design font is missing, its stand-in may set a design text a
// little wider than the box (IPAPGothic's digits are wider): the control's
// letters then close up just enough that the text shows whole, as designed.
void FitDesignText(QWidget* control) {
  auto* box = qobject_cast<QLineEdit*>(control);
  auto* label = qobject_cast<QLabel*>(control);
  const QString text = box ? box->text() : label ? label->text() : QString();
  if (text.isEmpty()) return;
  control->ensurePolished();
  const int room = box ? TextWidth(box) : label->contentsRect().width();
  const qreal overflow = QFontMetricsF(control->font()).horizontalAdvance(text) - room;
  if (overflow <= 0) return;
  QFont font = control->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -std::ceil(overflow * 4 / text.size()) / 4);
  control->setFont(font);
}

}  // namespace

std::map<QString, QWidget*> BuildControls(QWidget* window) {
  std::map<QString, QWidget*> controls;
  for (const ControlSpec& design : LayoutTable()) {
    QWidget* parent = design.parent ? controls.at(QString::fromUtf8(design.parent)) : window;
    QWidget* control = Create(design, parent);
    const QString name = QString::fromUtf8(design.name);
    control->setObjectName(name);
    control->setGeometry(Pixels(design.left), Pixels(design.top), Pixels(design.width),
                         Pixels(design.height));
    control->setFont(design.points > 0 ? DesignFont(design.points) : WindowFont());
    Paint(design, control);
    if (design.points > 0) FitDesignText(control);
    control->setVisible(design.visible);
    controls[name] = control;
  }
  QWidget* previous = nullptr;
  for (const char* name : FocusOrder()) {
    QWidget* control = controls.at(QString::fromUtf8(name));
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  return controls;
}

}  // namespace nolvar
