#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "history_tool/hmac_sha256.h"

namespace corvel {

// One MAC context, keyed once: each record only re-initialises it with the same key.
struct HmacSha256::State {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* context = nullptr;
  bool keyed = false;
};

HmacSha256::HmacSha256(const QByteArray& key) : state(std::make_unique<State>()) {
  state->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (state->mac) state->context = EVP_MAC_CTX_new(state->mac);
  if (!state->context) return;
  char digest[] = "SHA256";
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  state->keyed = EVP_MAC_init(state->context, reinterpret_cast<const unsigned char*>(key.data()),
                              static_cast<std::size_t>(key.size()), parameters) == 1;
}

HmacSha256::~HmacSha256() {
  EVP_MAC_CTX_free(state->context);
  EVP_MAC_free(state->mac);
}

QByteArray HmacSha256::Hex(QByteArrayView first, QByteArrayView second) {
  unsigned char out[EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  const bool made =
      state->keyed && EVP_MAC_init(state->context, nullptr, 0, nullptr) == 1 &&
      EVP_MAC_update(state->context, reinterpret_cast<const unsigned char*>(first.data()),
                     static_cast<std::size_t>(first.size())) == 1 &&
      EVP_MAC_update(state->context, reinterpret_cast<const unsigned char*>(second.data()),
                     static_cast<std::size_t>(second.size())) == 1 &&
      EVP_MAC_final(state->context, out, &length, sizeof out) == 1;
  // A MAC that cannot be made matches no link: every record of the chain then shows as changed.
  if (!made) return {};
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length)).toHex();
}

}  // namespace corvel
