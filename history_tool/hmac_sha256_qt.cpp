/*
 * Makes each record's HMAC-SHA256 hex with one Qt code object, which holds the key from
 * construction on.
 */
#include <QMessageAuthenticationCode>

#include "history_tool/hmac_sha256.h"

namespace corvel {

struct HmacSha256::State {
  explicit State(const QByteArray& key) : code(QCryptographicHash::Sha256, key) {}
  QMessageAuthenticationCode code;
};

HmacSha256::HmacSha256(const QByteArray& key) : state(std::make_unique<State>(key)) {}

HmacSha256::~HmacSha256() = default;

QByteArray HmacSha256::Hex(QByteArrayView first, QByteArrayView second) {
  // Drops the last message but keeps the key; otherwise this record's bytes would follow it.
  state->code.reset();
  state->code.addData(first.data(), first.size());
  state->code.addData(second.data(), second.size());
  return state->code.result().toHex();
}

}  // namespace corvel
