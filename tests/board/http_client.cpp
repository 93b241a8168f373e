#include "tests/board/http_client.h"

#include <QDeadlineTimer>
#include <QHostAddress>

namespace corvel::testing {

QByteArray HttpAnswer::Header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

bool HttpAnswer::Has(const QByteArray& name) const {
  for (const auto& header : headers) {
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool RawHttpClient::Connect(quint16 port) {
  socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
  return socket.waitForConnected(5000);
}

bool RawHttpClient::ReadUntil(const QByteArray& text, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!received.contains(text)) {
    if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState) {
      received += socket.readAll();
      return received.contains(text);
    }
    socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    received += socket.readAll();
  }
  return true;
}

bool RawHttpClient::WaitClosed(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
    socket.waitForReadyRead(50);
    received += socket.readAll();
  }
  return socket.state() == QAbstractSocket::UnconnectedState;
}

HttpAnswer RawHttpClient::Ask(const QByteArray& request, bool head) {
  received.clear();
  socket.write(request);
  socket.flush();
  HttpAnswer answer;
  if (!ReadUntil("\r\n\r\n")) return answer;
  const qsizetype end = received.indexOf("\r\n\r\n");
  const QList<QByteArray> lines = received.left(end).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  answer.status = statusLine.value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) answer.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
  }
  received.remove(0, end + 4);
  const qsizetype length = head ? 0 : answer.Header("Content-Length").toLongLong();
  const QDeadlineTimer deadline(5000);
  while (received.size() < length && !deadline.hasExpired() &&
         socket.state() == QAbstractSocket::ConnectedState) {
    socket.waitForReadyRead(100);
    received += socket.readAll();
  }
  answer.body = received.left(length);
  received.remove(0, length);
  return answer;
}

QByteArray Request(const QByteArray& method, const QByteArray& path, const QByteArray& extra) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

}  // namespace corvel::testing
