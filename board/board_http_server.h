// The board's HTTP server. Qt HttpServer (a technical preview in Qt 6.4, whose interface changes
// in 6.8) is reached through this class alone: the rest of the board sees paths, replies and
// event streams.
//
//   connection ─► over the limit? 503 ─► bytes counted (too many: 413), idle timer (60 s)
//   request    ─► GET or HEAD, else 405 ─► too many headers: 431 ─► access (403) ─► the path's
//                  page, or an event stream kept open (keep-alive every 15 s), or 404
//
// Every answer says "Connection: close" only where it must (a stream, a refusal that drops the
// connection); pages keep the connection for the browser's next request.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/board_access.h"
#include "board/listen_address.h"

class QTcpServer;
class QTcpSocket;

namespace corvel {

struct BoardRequest {
  QString path;
  QUrlQuery query;
  bool head = false;  // HEAD: the same headers as GET, no body
};

struct BoardPage {
  int status = 200;
  QByteArray contentType;
  QByteArray body;
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // beyond type, length and cookie
};

struct BoardLimits {
  int maxConnections = 256;
  std::chrono::milliseconds idle{60'000};
  std::chrono::milliseconds keepAlive{15'000};
  qint64 maxRequestBytes = 16 * 1024;
  int maxHeaders = 64;
};

class BoardHttpServer final : public QAbstractHttpServer {
  Q_OBJECT

 public:
  explicit BoardHttpServer(BoardAccess access, BoardLimits limits = {}, QObject* parent = nullptr);
  ~BoardHttpServer() override;

  // A page at `path` (exact), made afresh for each request.
  void AddPage(const QString& path, std::function<BoardPage(const BoardRequest&)> page);
  // An event stream at `path`: each new stream is sent what `first` makes, then every Send.
  void AddEventStream(const QString& path, std::function<QByteArray()> first);
  // One server-sent event, to every open stream.
  void Send(const QByteArray& event, const QByteArray& data);
  int OpenStreams() const { return static_cast<int>(streams.size()); }
  int OpenConnections() const { return static_cast<int>(connections.size()); }

  // False with the system's reason (one line): the address in use, not this machine's, ...
  bool Listen(const ListenAddress& address, std::string& error);
  // The port listened on (the one chosen, for port 0).
  quint16 Port() const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  class LimitedTcpServer;
  struct Connection {
    qint64 pendingBytes = 0;
    QTimer* idle = nullptr;
  };

  void Accepted(QTcpSocket* socket);
  void Counted(QTcpSocket* socket);
  void Answer(const QHttpServerRequest& request, QTcpSocket* socket, const BoardPage& page,
              bool head, bool close = false);
  void OpenStream(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& first);
  void KeepStreamsAlive();

  BoardAccess access;
  BoardLimits limits;
  LimitedTcpServer* tcp = nullptr;
  QHash<QString, std::function<BoardPage(const BoardRequest&)>> pages;
  QHash<QString, std::function<QByteArray()>> eventStreams;
  QHash<QTcpSocket*, Connection> connections;
  QSet<QTcpSocket*> streams;
  QTimer keepAlive;
};

// "event: NAME\ndata: LINE\n...\n\n": each line of `data` its own data line.
QByteArray EventText(const QByteArray& event, const QByteArray& data);

}  // namespace corvel
