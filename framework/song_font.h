// The templates ask for "宋体" (SimSun). On Linux fontconfig hands out a Latin face for that name,
// so both names are mapped to the Song face of fonts-arphic-uming before any font is resolved.
#pragma once

#include <QFont>
#include <string_view>

namespace corvel {

inline constexpr const char* SONG_FACE = "AR PL UMing CN";

// Idempotent; call before building a window.
void InstallSongFaceSubstitutes();

// The font a template names, at its point size and normal weight.
QFont TemplateFont(std::string_view face, int pointSize);

}  // namespace corvel
