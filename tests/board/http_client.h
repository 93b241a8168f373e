// A plain HTTP client for the board's tests: it writes the very bytes of a request and reads the
// answer as it comes, so that a test sees what a browser or a script would (the status, every
// header, the body, whether the server closed the connection).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpSocket>

namespace corvel::testing {

struct HttpAnswer {
  int status = 0;  // 0: no answer in time
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // The value of header `name` (any case); empty when it is not there.
  QByteArray Header(const QByteArray& name) const;
  bool Has(const QByteArray& name) const;
};

class RawHttpClient {
 public:
  bool Connect(quint16 port);
  // Writes `request` and reads one answer: its body by Content-Length, none for HEAD.
  HttpAnswer Ask(const QByteArray& request, bool head = false);
  // Reads until `text` has arrived (kept in Received()); false when the time ran out first.
  bool ReadUntil(const QByteArray& text, int timeoutMs = 5000);
  // Whether the server closed the connection within `timeoutMs`.
  bool WaitClosed(int timeoutMs = 5000);
  const QByteArray& Received() const { return received; }
  QTcpSocket& Socket() { return socket; }

 private:
  QTcpSocket socket;
  QByteArray received;
};

// "GET PATH HTTP/1.1" with Host and any `extra` header lines ("Cookie: a=b\r\n").
QByteArray Request(const QByteArray& method, const QByteArray& path, const QByteArray& extra = {});

}  // namespace corvel::testing
