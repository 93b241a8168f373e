// HMAC-SHA256 under one key, for the million records --verify may walk. On Linux it is OpenSSL's
// (its SHA-256 uses the processor's own instructions: some ten times Qt's); the Windows build,
// which has no OpenSSL, uses Qt's.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace corvel {

class HmacSha256 {
 public:
  explicit HmacSha256(const QByteArray& key);
  ~HmacSha256();
  HmacSha256(const HmacSha256&) = delete;
  HmacSha256& operator=(const HmacSha256&) = delete;

  // Lower-case hex of HMAC-SHA256(key, first ‖ second).
  QByteArray Hex(QByteArrayView first, QByteArrayView second);

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace corvel
