/*
 * Serves pages and event streams over HTTP to a limited number of connections. Each accepted
 * socket gets an entry with an idle timer and a byte count, which the arrival of bytes and the
 * handling of requests keep up to date. A request passes the method, header and access checks
 * before its path is looked up, and then ends in one answer or turns its socket into a stream.
 * Streams stay in a set that Send and the keep-alive timer write to, until their sockets
 * disconnect.
 */
#include "board/board_http_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvel {
namespace {

using Status = QHttpServerResponder::StatusCode;

// Written straight to the socket, as no request has been parsed yet; Content-Length must match the
// text, whose 20 characters it counts.
const QByteArray SERVICE_UNAVAILABLE =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 20\r\nConnection: close\r\n\r\nToo many connections";

BoardPage Plain(int status, const QByteArray& text) {
  return BoardPage{status, "text/plain; charset=utf-8", text + "\n", {}};
}

}  // namespace

// Accepts a connection only while there is room; counts its bytes before Qt HttpServer reads
// them (its slot is connected first).
class BoardHttpServer::LimitedTcpServer final : public QTcpServer {
 public:
  explicit LimitedTcpServer(BoardHttpServer& board) : QTcpServer(&board), board(board) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    if (board.OpenConnections() >= board.limits.maxConnections) {
      socket->write(SERVICE_UNAVAILABLE);
      // Closes only once the written refusal has gone out.
      socket->disconnectFromHost();
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      return;
    }
    // Has to come before the socket is handed on: once Qt's own reader has run, bytesAvailable no
    // longer shows what arrived.
    board.Accepted(socket);
    addPendingConnection(socket);
  }

 private:
  BoardHttpServer& board;
};

BoardHttpServer::BoardHttpServer(BoardAccess access, BoardLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), access(std::move(access)), limits(limits) {
  keepAlive.setInterval(limits.keepAlive);
  connect(&keepAlive, &QTimer::timeout, this, &BoardHttpServer::KeepStreamsAlive);
}

BoardHttpServer::~BoardHttpServer() = default;

void BoardHttpServer::AddPage(const QString& path,
                              std::function<BoardPage(const BoardRequest&)> page) {
  pages.insert(path, std::move(page));
}

// `first` is called anew for each stream that opens, and its bytes go out ahead of any later
// event. A path that is both a stream and a page is served as the stream.
void BoardHttpServer::AddEventStream(const QString& path, std::function<QByteArray()> first) {
  eventStreams.insert(path, std::move(first));
}

bool BoardHttpServer::Listen(const ListenAddress& address, std::string& error) {
  tcp = new LimitedTcpServer(*this);
  // QHostAddress parses numeric addresses and looks up no names, so "localhost" is mapped by hand.
  const QHostAddress host = address.host == "localhost"
                                ? QHostAddress(QHostAddress::LocalHost)
                                : QHostAddress(QString::fromStdString(address.host));
  if (!tcp->listen(host, static_cast<quint16>(address.port))) {
    error = "cannot listen on " + AddressText(address) + ": " + tcp->errorString().toStdString();
    delete tcp;
    // Port() tells by this pointer whether the server listens, and gives 0 after a failure.
    tcp = nullptr;
    return false;
  }
  bind(tcp);
  keepAlive.start();
  return true;
}

quint16 BoardHttpServer::Port() const {
  return tcp ? tcp->serverPort() : 0;
}

// Sets up the socket's entry. The timer is the socket's child and goes with it; when it runs out,
// the disconnect leads to the cleanup below.
void BoardHttpServer::Accepted(QTcpSocket* socket) {
  Connection& connection = connections[socket];
  connection.idle = new QTimer(socket);
  connection.idle->setSingleShot(true);
  connection.idle->setInterval(limits.idle);
  connect(connection.idle, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
  connection.idle->start();
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Counted(socket); });
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
    // Both records go before the socket is deleted, so that neither Send nor the keep-alive writes
    // to a dead pointer.
    connections.remove(socket);
    streams.remove(socket);
    socket->deleteLater();
  });
}

void BoardHttpServer::Counted(QTcpSocket* socket) {
  const auto found = connections.find(socket);
  if (found == connections.end()) return;
  // Arriving bytes restart the idle time, except on a stream, whose timer OpenStream has stopped
  // for good.
  if (!streams.contains(socket)) found->idle->start();
  found->pendingBytes += socket->bytesAvailable();
  // The count runs on over several arrivals until handleRequest clears it: with a limit of 8000,
  // arrivals of 5000 and 4000 bytes make 9000 and are refused, while exactly 8000 pass.
  if (found->pendingBytes > limits.maxRequestBytes) {
    // Neither the rest of this request nor any other is read from this connection.
    socket->readAll();
    socket->write("HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    // With the entry gone, handleRequest drops any request that Qt still delivers from this
    // socket.
    connections.remove(socket);
  }
}

// Returning true tells Qt that the request is dealt with, even when nothing is answered.
bool BoardHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const auto found = connections.find(socket);
  if (found == connections.end()) return true;  // refused already
  found->pendingBytes = 0;
  const auto method = request.method();
  const bool head = method == QHttpServerRequest::Method::Head;
  if (method != QHttpServerRequest::Method::Get && !head) {
    BoardPage refusal = Plain(405, "Method Not Allowed");
    refusal.headers.emplace_back("Allow", "GET, HEAD");
    Answer(request, socket, refusal, false);
    return true;
  }
  if (request.headers().size() > limits.maxHeaders) {
    Answer(request, socket, Plain(431, "Request Header Fields Too Large"), head, true);
    return true;
  }
  const QUrlQuery query(request.url());
  const QString keyName = QString::fromLatin1(QByteArrayView(ACCESS_KEY_PARAMETER));
  std::optional<std::string> queryKey;
  if (query.hasQueryItem(keyName)) {
    queryKey = query.queryItemValue(keyName, QUrl::FullyDecoded).toStdString();
  }
  // Judge takes views, so the cookie text and the query key are held in local strings while it
  // runs.
  const std::string cookies = request.value("Cookie").toStdString();
  const AccessVerdict verdict =
      Judge(access, queryKey ? std::optional<std::string_view>(*queryKey) : std::nullopt, cookies);
  // Judged before the path is looked up, so a known and an unknown path give the same 403.
  if (verdict == AccessVerdict::Forbidden) {
    Answer(request, socket, Plain(403, "Forbidden"), head);
    return true;
  }
  const QString path = request.url().path();
  BoardPage page;
  if (const auto stream = eventStreams.find(path); stream != eventStreams.end()) {
    // HEAD asks for headers only, so it gets an ordinary answer and the socket does not join the
    // streams.
    if (head) {
      page = BoardPage{200, "text/event-stream", {}, {}};
    } else {
      OpenStream(request, socket, (*stream)());
      return true;
    }
  } else if (const auto made = pages.find(path); made != pages.end()) {
    page = (*made)(BoardRequest{path, query, head});
  } else {
    page = Plain(404, "Not Found");
  }
  if (verdict == AccessVerdict::OpenWithCookie) {
    page.headers.emplace_back("Set-Cookie", QByteArray::fromStdString(CookieHeader(access)));
  }
  Answer(request, socket, page, head);
  return true;
}

void BoardHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  Answer(request, socket, Plain(404, "Not Found"), request.method() == QHttpServerRequest::Method::Head);
}

void BoardHttpServer::Answer(const QHttpServerRequest& request, QTcpSocket* socket,
                             const BoardPage& page, bool head, bool close) {
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.writeStatusLine(static_cast<Status>(page.status));
  if (!page.contentType.isEmpty()) responder.writeHeader("Content-Type", page.contentType);
  // Counts the page's full body for HEAD as well, though the body itself is then left out.
  responder.writeHeader("Content-Length", QByteArray::number(page.body.size()));
  responder.writeHeader("Cache-Control", "no-store");
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  // Everything the page uses comes from the board itself, and no other site may frame it.
  responder.writeHeader("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
  for (const auto& [name, value] : page.headers) responder.writeHeader(name, value);
  if (close) responder.writeHeader("Connection", "close");
  if (!head) {
    responder.writeBody(page.body);
  } else {
    responder.writeBody(QByteArray());
  }
  if (close) socket->disconnectFromHost();
}

// Sends the headers through a responder, then writes to the socket directly. The inner block ends
// the responder before the first event bytes are written.
void BoardHttpServer::OpenStream(const QHttpServerRequest& request, QTcpSocket* socket,
                                 const QByteArray& first) {
  {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(Status::Ok);
    // No chunked encoding here: the stream's body ends with its connection.
    responder.writeHeaders({{"Content-Type", "text/event-stream"},
                            {"Cache-Control", "no-store"},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Connection", "close"}});
    responder.writeBody(QByteArray());
  }
  socket->write(first);
  streams.insert(socket);
  // A stream's client normally sends nothing more, so the idle timer would cut off a healthy
  // stream.
  connections[socket].idle->stop();
}

void BoardHttpServer::Send(const QByteArray& event, const QByteArray& data) {
  const QByteArray text = EventText(event, data);
  for (QTcpSocket* socket : std::as_const(streams)) socket->write(text);
}

void BoardHttpServer::KeepStreamsAlive() {
  // A line that starts with a colon is a comment in the event-stream format: it causes traffic but
  // no event in the browser.
  for (QTcpSocket* socket : std::as_const(streams)) socket->write(": keep-alive\n\n");
}

// Each line of the data needs its own "data: " prefix, and the blank line ends the event: "x" with
// "a\nb" gives "event: x\ndata: a\ndata: b\n\n". Empty data still gives one empty data line.
QByteArray EventText(const QByteArray& event, const QByteArray& data) {
  QByteArray text = "event: " + event + "\n";
  for (const QByteArray& line : data.split('\n')) text += "data: " + line + "\n";
  return text + "\n";
}

}  // namespace corvel
