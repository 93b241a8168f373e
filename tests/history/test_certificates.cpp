/*
 * Runs the openssl program to fill a folder with two CAs and the keys and certificates they sign,
 * and hands back the paths. MakeTestCertificates makes the folder and takes an OpenSsl object
 * through a fixed order: the configuration, both CAs, then the certificates that need them. The
 * steps are chained with &&, so the first failure ends the work and leaves its message in the
 * caller's `error`, which OpenSsl holds by reference. The result is filled in only after the last
 * step succeeds.
 */
#include "tests/history/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace corvel::testing {
namespace {

// The limit is for one run of openssl. A full set takes eight runs: one for each of the two CAs
// and two for each of the three signed certificates.
constexpr int OPENSSL_TIMEOUT_MS = 60'000;

// The extensions each kind of certificate gets; no system configuration is read.
constexpr auto OPENSSL_CONFIG =
    "[req]\n"
    "distinguished_name = dn\n"
    "prompt = no\n"
    "[dn]\n"
    "[ca]\n"
    "basicConstraints = critical, CA:TRUE\n"
    "keyUsage = critical, keyCertSign, cRLSign\n"
    "[server]\n"
    "subjectAltName = DNS:localhost\n"
    "extendedKeyUsage = serverAuth\n"
    "[client]\n"
    "extendedKeyUsage = clientAuth\n";

// Turns a short name into files in one folder: `client` stands for client.key, client.csr and
// client.crt. WriteConfig must come before the other steps, which pass its file to openssl.
class OpenSsl {
 public:
  OpenSsl(const QString& folder, std::string& error) : dir(folder), failure(error) {}

  bool WriteConfig() {
    QFile file(dir.filePath(QStringLiteral("openssl.cnf")));
    // The file is closed on return, which flushes it before openssl reads it.
    if (!file.open(QIODevice::WriteOnly) || file.write(OPENSSL_CONFIG) < 0) {
      failure = "cannot write " + file.fileName().toStdString();
      return false;
    }
    return true;
  }

  // With -x509 the request becomes a self-signed certificate at once. -nodes leaves the key
  // unencrypted, so no passphrase is asked for, and the `ca` section marks the certificate as one
  // that may sign others.
  bool MakeCa(const QString& name, const QString& subject) {
    return Run({QStringLiteral("req"),
                QStringLiteral("-x509"),
                QStringLiteral("-new"),
                QStringLiteral("-newkey"),
                QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"),
                QStringLiteral("-keyout"),
                Key(name),
                QStringLiteral("-out"),
                Cert(name),
                QStringLiteral("-days"),
                QStringLiteral("30"),
                QStringLiteral("-subj"),
                subject,
                QStringLiteral("-config"),
                Config(),
                QStringLiteral("-extensions"),
                QStringLiteral("ca")});
  }

  // A key and a certificate for `subject`, signed by the CA `by`.
  bool MakeSigned(const QString& name, const QString& subject, const QString& by,
                  const QString& extensions, int serial) {
    const QString request = dir.filePath(name + QStringLiteral(".csr"));
    // The first run makes the key and a request, the second has the CA sign it, so MakeCa(by) must
    // have succeeded before. The extensions are given at signing, from the section named. For
    // `client`, by `ca`, the second run reads client.csr, signs with ca.key and adds clientAuth
    // from [client].
    return Run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), Key(name), QStringLiteral("-out"), request,
                QStringLiteral("-subj"), subject, QStringLiteral("-config"), Config()}) &&
           Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                QStringLiteral("-CA"), Cert(by), QStringLiteral("-CAkey"), Key(by),
                QStringLiteral("-set_serial"), QString::number(serial), QStringLiteral("-days"),
                QStringLiteral("30"), QStringLiteral("-out"), Cert(name),
                QStringLiteral("-extfile"), Config(), QStringLiteral("-extensions"), extensions});
  }

  // Only builds the path; whether the file exists is not checked.
  QString Cert(const QString& name) const { return dir.filePath(name + QStringLiteral(".crt")); }
  QString Key(const QString& name) const { return dir.filePath(name + QStringLiteral(".key")); }

 private:
  QString Config() const { return dir.filePath(QStringLiteral("openssl.cnf")); }

  bool Run(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    const bool finished = process.waitForFinished(OPENSSL_TIMEOUT_MS);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
      return true;
    }
    // The error string is added because an openssl that could not be started has printed nothing
    // to quote.
    failure = "openssl " + arguments.join(u' ').toStdString() + ": " +
              process.readAll().toStdString() + process.errorString().toStdString();
    return false;
  }

  QDir dir;
  std::string& failure;
};

}  // namespace

bool MakeTestCertificates(const QString& folder, const QString& clientRole, TestCertificates& made,
                          std::string& error) {
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) {
    error = "cannot make " + folder.toStdString();
    return false;
  }
  OpenSsl openssl(folder, error);
  // PostgreSQL's `cert` method compares the common name with the role that connects, so the two
  // must be equal.
  const QString client = QStringLiteral("/CN=") + clientRole;
  // The client and wrong-client certificates share subject and extensions and differ in their
  // issuer, so a server that trusts only `ca` refuses the second because of who signed it. Serials
  // must not repeat within one CA: `ca` gives 2 and 3, `wrong-ca` gives 4.
  const bool ok = openssl.WriteConfig() &&
                  openssl.MakeCa(QStringLiteral("ca"), QStringLiteral("/CN=Test CA")) &&
                  openssl.MakeCa(QStringLiteral("wrong-ca"), QStringLiteral("/CN=Unrelated CA")) &&
                  openssl.MakeSigned(QStringLiteral("server"), QStringLiteral("/O=Test server"),
                                     QStringLiteral("ca"), QStringLiteral("server"), 2) &&
                  openssl.MakeSigned(QStringLiteral("client"), client, QStringLiteral("ca"),
                                     QStringLiteral("client"), 3) &&
                  openssl.MakeSigned(QStringLiteral("wrong-client"), client,
                                     QStringLiteral("wrong-ca"), QStringLiteral("client"), 4);
  // On failure `made` is left as the caller passed it.
  if (!ok) return false;
  made.ca = openssl.Cert(QStringLiteral("ca"));
  made.serverCert = openssl.Cert(QStringLiteral("server"));
  made.serverKey = openssl.Key(QStringLiteral("server"));
  made.clientCert = openssl.Cert(QStringLiteral("client"));
  made.clientKey = openssl.Key(QStringLiteral("client"));
  made.wrongCa = openssl.Cert(QStringLiteral("wrong-ca"));
  made.wrongClientCert = openssl.Cert(QStringLiteral("wrong-client"));
  made.wrongClientKey = openssl.Key(QStringLiteral("wrong-client"));
  // The server and libpq both refuse a private key that others may read, so each key handed out
  // gets mode 600.
  for (const QString& key : {made.clientKey, made.wrongClientKey, made.serverKey}) {
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
  }
  return true;
}

}  // namespace corvel::testing
