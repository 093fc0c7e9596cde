#include "ui/system_drives.h"

#include <QDir>
#include <QStorageInfo>
#include <cctype>

#include "qt_base/narrow_qstring.h"

namespace nolvar {
namespace {

// "c:" and the volume label in brackets when there is one.
QString DriveCaption(QChar letter) {
  const QString root = QString(letter) + QStringLiteral(":/");
  const QStorageInfo volume(root);
  const QString label = volume.isReady() ? volume.name() : QString();
  QString caption = QString(letter.toLower()) + QLatin1Char(':');
  if (!label.isEmpty()) caption += QStringLiteral(" [") + label + QLatin1Char(']');
  return caption;
}

// The drive text is the caption, label included.
ListedDrive Listed(const QString& caption) { return {caption, NarrowFromQString(caption)}; }

}  // namespace

std::vector<ListedDrive> SystemDrives() {
  std::vector<ListedDrive> drives;
  for (const QFileInfo& root : QDir::drives()) {
    const QString path = root.absoluteFilePath();
    if (path.size() >= 2 && path[1] == QLatin1Char(':')) {
      drives.push_back(Listed(DriveCaption(path[0])));
    }
  }
  return drives;
}

ListedDrive ListedDriveOf(const std::string& drive) {
  return Listed(DriveCaption(QLatin1Char(drive[0])));
}

bool SameDrive(const std::string& a, const std::string& b) {
  auto letter = [](const std::string& s) {
    return s.size() >= 2 && s[1] == ':'
               ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])))
               : '\0';
  };
  return letter(a) != '\0' && letter(a) == letter(b);
}

}  // namespace nolvar
