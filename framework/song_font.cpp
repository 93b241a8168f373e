/*
 * Registers a substitute for both names of the Song face, then builds template fonts at normal
 * weight.
 */
#include "framework/song_font.h"

#include <QStringList>

namespace corvel {

void InstallSongFaceSubstitutes() {
  const QString song = QString::fromLatin1(SONG_FACE);
  for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
    // A repeated call finds the face already listed and adds nothing.
    if (!QFont::substitutes(name).contains(song)) QFont::insertSubstitution(name, song);
  }
}

QFont TemplateFont(std::string_view face, int pointSize) {
  InstallSongFaceSubstitutes();
  QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())), pointSize);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace corvel
