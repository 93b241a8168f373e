// The board's HTTP server over real sockets: the server runs on a thread of its own, as the
// board's event loop would, and the tests speak raw HTTP to it from theirs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "board/access_key_file.h"
#include "board/board_http_server.h"
#include "tests/board/http_client.h"

namespace corvel {
namespace {

using testing::HttpAnswer;
using testing::RawHttpClient;
using testing::Request;

const std::string KEY(64, 'c');

// A server on the loopback address, on a thread of its own, with a page and an event stream.
class ServedBoard {
 public:
  explicit ServedBoard(BoardAccess access, BoardLimits limits = {}) {
    thread.start();
    Run([&] {
      server = new BoardHttpServer(std::move(access), limits);
      server->AddPage(QStringLiteral("/"), [](const BoardRequest&) {
        return BoardPage{200, "text/html; charset=utf-8", "<!doctype html><title>line</title>", {}};
      });
      server->AddEventStream(QStringLiteral("/events"),
                             [] { return EventText("state", "{\"stations\":[]}"); });
      std::string error;
      if (server->Listen(ListenAddress{"127.0.0.1", 0}, error)) port = server->Port();
    });
  }
  ~ServedBoard() {
    Run([&] { delete server; });
    thread.quit();
    thread.wait();
  }

  template <typename Work>
  void Run(Work work) {
    QObject context;
    context.moveToThread(&thread);
    QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
  }
  int Streams() {
    int count = 0;
    Run([&] { count = server->OpenStreams(); });
    return count;
  }

  quint16 port = 0;
  BoardHttpServer* server = nullptr;

 private:
  QThread thread;
};

HttpAnswer AskOnce(quint16 port, const QByteArray& request, bool head = false) {
  RawHttpClient client;
  EXPECT_TRUE(client.Connect(port));
  return client.Ask(request, head);
}

TEST(BoardHttp, APageAnswersGetAndHeadAlike) {
  ServedBoard board(BoardAccess{});
  ASSERT_NE(board.port, 0);
  const HttpAnswer get = AskOnce(board.port, Request("GET", "/"));
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(get.body, "<!doctype html><title>line</title>");
  EXPECT_FALSE(get.Has("Set-Cookie"));

  RawHttpClient client;
  ASSERT_TRUE(client.Connect(board.port));
  const HttpAnswer head = client.Ask(Request("HEAD", "/"), true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Length"), QByteArray::number(get.body.size()));
  // The same connection takes the next request: no body was left in between.
  const HttpAnswer again = client.Ask(Request("GET", "/"));
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, get.body);

  EXPECT_EQ(AskOnce(board.port, Request("GET", "/nowhere")).status, 404);
}

TEST(BoardHttp, OnlyGetAndHeadAreTaken) {
  ServedBoard board(BoardAccess{});
  for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    SCOPED_TRACE(method.constData());
    const HttpAnswer answer =
        AskOnce(board.port, Request(method, "/", "Content-Length: 2\r\n") + "{}");
    EXPECT_EQ(answer.status, 405);
    EXPECT_EQ(answer.Header("Allow"), "GET, HEAD");
  }
}

TEST(BoardHttp, AKeyedBoardAnswersEveryPathWith403UntilTheKeyIsPresented) {
  ServedBoard board(BoardAccess{KEY, false});
  const QByteArray key = QByteArray::fromStdString(KEY);
  for (const QByteArray path : {"/", "/events", "/state.json", "/nowhere"}) {
    SCOPED_TRACE(path.constData());
    const HttpAnswer refused = AskOnce(board.port, Request("GET", path));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "Forbidden\n");
    EXPECT_EQ(AskOnce(board.port, Request("GET", path + "?key=" + QByteArray(64, 'd'))).status, 403);
    EXPECT_EQ(AskOnce(board.port, Request("GET", path, "Cookie: corvel_board_key=x\r\n")).status,
              403);
  }
  const HttpAnswer opened = AskOnce(board.port, Request("GET", "/?key=" + key));
  EXPECT_EQ(opened.status, 200);
  EXPECT_EQ(opened.Header("Set-Cookie"),
            "corvel_board_key=" + key + "; Path=/; HttpOnly; SameSite=Strict");
  const HttpAnswer byCookie =
      AskOnce(board.port, Request("GET", "/", "Cookie: corvel_board_key=" + key + "\r\n"));
  EXPECT_EQ(byCookie.status, 200);
  EXPECT_FALSE(byCookie.Has("Set-Cookie"));
}

TEST(BoardHttp, AStreamSendsTheStateThenEachEventAndIsKeptAlive) {
  ServedBoard board(BoardAccess{}, BoardLimits{.idle = std::chrono::milliseconds(200),
                                               .keepAlive = std::chrono::milliseconds(300)});
  RawHttpClient stream;
  ASSERT_TRUE(stream.Connect(board.port));
  stream.Socket().write(Request("GET", "/events"));
  ASSERT_TRUE(stream.ReadUntil("data: {\"stations\":[]}\n\n"));
  EXPECT_TRUE(stream.Received().startsWith("HTTP/1.1 200"));
  EXPECT_TRUE(stream.Received().contains("Content-Type: text/event-stream"));
  EXPECT_EQ(board.Streams(), 1);

  board.Run([&] { board.server->Send("slot", "one\ntwo"); });
  EXPECT_TRUE(stream.ReadUntil("event: slot\ndata: one\ndata: two\n\n"));
  // Longer than the idle limit: the stream stays, held by its keep-alive.
  EXPECT_TRUE(stream.ReadUntil(": keep-alive\n\n"));
  EXPECT_TRUE(stream.ReadUntil(": keep-alive\n\n: keep-alive\n\n"));
  EXPECT_EQ(stream.Socket().state(), QAbstractSocket::ConnectedState);

  stream.Socket().disconnectFromHost();
  stream.WaitClosed();
  for (int i = 0; i < 100 && board.Streams() > 0; ++i) QThread::msleep(20);
  EXPECT_EQ(board.Streams(), 0);
}

TEST(BoardHttp, LimitsRefuseWhatIsTooMuchAndCloseWhatIsIdle) {
  ServedBoard board(BoardAccess{}, BoardLimits{.maxConnections = 3,
                                               .idle = std::chrono::milliseconds(300),
                                               .maxRequestBytes = 2048,
                                               .maxHeaders = 10});
  {
    std::vector<std::unique_ptr<RawHttpClient>> held;
    for (int i = 0; i < 3; ++i) {
      held.push_back(std::make_unique<RawHttpClient>());
      ASSERT_TRUE(held.back()->Connect(board.port));
      EXPECT_EQ(held.back()->Ask(Request("GET", "/")).status, 200);
    }
    const HttpAnswer full = AskOnce(board.port, Request("GET", "/"));
    EXPECT_EQ(full.status, 503);
  }
  // The three closed: there is room again.
  bool roomAgain = false;
  for (int i = 0; i < 100 && !roomAgain; ++i) {
    roomAgain = AskOnce(board.port, Request("GET", "/")).status == 200;
    if (!roomAgain) QThread::msleep(20);
  }
  EXPECT_TRUE(roomAgain);

  QByteArray headers;
  for (int i = 0; i < 11; ++i) headers += "X-Many-" + QByteArray::number(i) + ": x\r\n";
  EXPECT_EQ(AskOnce(board.port, Request("GET", "/", headers)).status, 431);

  RawHttpClient large;
  ASSERT_TRUE(large.Connect(board.port));
  EXPECT_EQ(large.Ask(Request("GET", "/", "X-Large: " + QByteArray(4096, 'x') + "\r\n")).status, 413);
  EXPECT_TRUE(large.WaitClosed());

  RawHttpClient idle;
  ASSERT_TRUE(idle.Connect(board.port));
  EXPECT_TRUE(idle.WaitClosed());
}

TEST(BoardHttp, AnAddressInUseIsRefusedWithTheSystemsReason) {
  ServedBoard first(BoardAccess{});
  BoardHttpServer second{BoardAccess{}};
  std::string error;
  EXPECT_FALSE(second.Listen(ListenAddress{"127.0.0.1", first.port}, error));
  EXPECT_EQ(error.rfind("cannot listen on 127.0.0.1:" + std::to_string(first.port) + ": ", 0), 0u)
      << error;
}

TEST(AccessKeyFile, IsMadeOnceForItsOwnerAndRefusedWhenOthersMayReadIt) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("board.key"));
  std::string error;
  const std::optional<std::string> made = LoadOrMakeAccessKey(path, error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(made->size(), 64u);
  EXPECT_EQ(made->find_first_not_of("0123456789abcdef"), std::string::npos);
  QFile file(path);
  EXPECT_EQ(file.size(), ACCESS_KEY_BYTES);
  EXPECT_EQ(LoadOrMakeAccessKey(path, error), made);
  EXPECT_NE(LoadOrMakeAccessKey(QDir(dir.path()).filePath(QStringLiteral("other.key")), error),
            made);
#ifndef _WIN32
  // Windows has no file modes: the key there has the ACL of the folder it is made in.
  EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.setPermissions(file.permissions() | QFileDevice::ReadOther);
  EXPECT_FALSE(LoadOrMakeAccessKey(path, error));
  EXPECT_EQ(error, "--access-key-file " + path.toStdString() + ": others may read it: chmod 600 " +
                       path.toStdString());
#endif

  const QString shortKey = QDir(dir.path()).filePath(QStringLiteral("short.key"));
  QFile written(shortKey);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  written.write("0123456789");
  written.close();
  EXPECT_FALSE(LoadOrMakeAccessKey(shortKey, error));
  EXPECT_EQ(error, "--access-key-file " + shortKey.toStdString() + ": holds 10 bytes, not 32");
}

}  // namespace
}  // namespace corvel
