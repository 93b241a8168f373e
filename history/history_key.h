// The key of the history's fingerprints: 32 random bytes in a file of its owner's alone (mode 600;
// on Windows the profile folder's inherited permissions), made on first use, never stored in the
// database. A fingerprint is an HMAC-SHA256 over every frame sent, so the database holds nothing
// from which a setting, a password least of all, can be found by trying values; stations that share
// a history share this file.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>
#include <string>

#include "protocol/frame.h"

namespace corvel {

inline constexpr int HISTORY_KEY_BYTES = 32;

// The key in `path`, made (with its folder) when there is none. Nullopt with the reason when
// the file cannot be read or made, or does not hold exactly 32 bytes.
std::optional<QByteArray> LoadHistoryKey(const QString& path, std::string& error);

// The key in `path`, never made: nullopt with the reason when there is none or it is not a key.
std::optional<QByteArray> ReadHistoryKey(const QString& path, std::string& error);

// Lower-case hex of HMAC-SHA256(key, each frame as its length byte and its bytes).
std::string FrameFingerprint(const QByteArray& key, std::span<const CommandFrame> frames);

}  // namespace corvel
