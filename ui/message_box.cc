#include "ui/message_box.h"

#include <QMessageBox>

namespace nolvar {

void ShowOkMessage(QWidget* parent, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace nolvar
