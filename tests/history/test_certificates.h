// Certificates for a TLS server's tests, made by openssl in a folder: a CA; the server's
// certificate for localhost alone (subjectAltName DNS:localhost and no common name, so that
// 127.0.0.1 under verify-full is a host name it does not carry); a client certificate for a role;
// and an unrelated CA with a client certificate of its own for the same role.
#pragma once

#include <QString>
#include <string>

namespace corvel::testing {

struct TestCertificates {
  QString ca;
  QString serverCert;
  QString serverKey;
  QString clientCert;  // CN = the role, by `ca`
  QString clientKey;   // mode 600, as libpq wants a key its user owns
  QString wrongCa;
  QString wrongClientCert;  // CN = the role, by `wrongCa`
  QString wrongClientKey;
};

// False with openssl's output in `error`.
bool MakeTestCertificates(const QString& folder, const QString& clientRole, TestCertificates& made,
                          std::string& error);

}  // namespace corvel::testing
