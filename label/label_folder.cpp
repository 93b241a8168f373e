#include "label/label_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "label/label_text.h"

namespace corvel {

std::string WriteLabelFile(const QString& folder, const std::string& imei, const QByteArray& pdf) {
  // The IMEI makes the file's name: nothing else may, so no label lands outside the folder.
  if (!IsImei(imei)) return "failed: '" + imei + "' is not an IMEI of 15 digits";
  if (!QFileInfo(folder).isDir()) return "failed: no folder " + folder.toStdString();
  const QString path = LabelFilePath(folder, imei);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
    return "failed: cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
  }
  return "written";
}

}  // namespace corvel
