// Bad input from a client never crashes the server, never keeps a thread for ever, and never
// stops it serving the next client; stopping the server ends every connection.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "tests/tools/dataserver/loopback.h"

namespace kyx::test {
namespace {

using dataserver::RequestKind;

class RobustnessTest : public SampleServer {
 protected:
  void SetUp() override {
    SampleServer::SetUp();
    // A quicker server for requests cut short.
    server.reset();
    options.request_timeout = 300ms;
    server = std::make_unique<dataserver::DataServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  bool WaitFinished(int count) {
    for (int i = 0; i < 100 && server->finished_connections() < count; ++i) std::this_thread::sleep_for(20ms);
    return server->finished_connections() >= count;
  }
};

TEST_F(RobustnessTest, AnUnframedRequestIsRefusedAndTheConnectionEnds) {
  const std::string heads[] = {"zABCDE", "a0002x", "u-0085", "a99999"};
  for (const auto& head : heads) {
    SCOPED_TRACE(head);
    auto client = Connect();
    client->Send(head);
    const auto rest = client->ReadToClose(2s);
    ASSERT_TRUE(rest) << "no hang-up";
    EXPECT_EQ(table().DecodeText(*rest), "800000");
  }
  auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].text, "zABCDE");
  EXPECT_EQ(requests[3].kind, RequestKind::kOther);
}

TEST_F(RobustnessTest, UnknownRequestsAndRequestsBeforeLoginAreAnsweredWithAStatus) {
  auto client = Connect();
  EXPECT_EQ(client->Exchange("q00003abc").status, '9');
  EXPECT_EQ(client->Exchange("c00012000000000064").status, '1');
  EXPECT_EQ(client->Exchange("d00015000000000000000").status, '1');
  EXPECT_EQ(client->Exchange("u00003abc").status, '8');  // a login of the wrong length
  // The layout request's body is followed by six blanks it does not count: read with it.
  EXPECT_EQ(client->Exchange("l00004abcd      ").status, '1');
  EXPECT_EQ(client->Exchange("k00000").status, '0');
  ASSERT_EQ(server->Requests().size(), 6u);
  EXPECT_EQ(server->Requests()[4].text, "l00004abcd      ");
}

TEST_F(RobustnessTest, RequestsCutShortEndTheSessionWithoutHarm) {
  {
    // The client vanishes in the middle of its login.
    auto client = Connect();
    client->Send(LoginRequest("ROSSI", "ALFA", "VENDITE").substr(0, 40));
  }
  ASSERT_TRUE(WaitFinished(1));
  {
    // The client stays but never finishes: the server hangs up after the request time-out.
    auto client = Connect();
    client->Send("a00022" "0106752");
    EXPECT_TRUE(client->ReadToClose(3s));
  }
  ASSERT_TRUE(WaitFinished(2));
  // Both partial requests are on record as they came.
  const auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text.size(), 40u);
  EXPECT_EQ(requests[1].text, "a000220106752");
  auto client = LoggedIn();
  EXPECT_EQ(client->Exchange("k00000").status, '0');
}

TEST_F(RobustnessTest, RandomBytesNeverStopTheServer) {
  // A fixed pseudo-random sequence: the same bytes every run.
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint8_t>(state >> 56);
  };
  for (int round = 0; round < 20; ++round) {
    RawClient client(table(), server->port());
    std::string bytes;
    const int n = 1 + next() % 64;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(next());
    if (round % 2) bytes = table().EncodeText("a00022") + bytes;  // a plausible head, garbage body
    client.SendRaw(bytes);
    client.ReadToClose(50ms);
  }
  auto client = LoggedIn();
  EXPECT_EQ(client->Exchange("k00000").status, '0');
}

// The program keeps its link open until the user disconnects, however long the user thinks between
// two runs: with no limit set, a client that says nothing for four seconds (well past the request
// time-out of this server, and past any short limit) is still connected and answered. With a limit
// set, the same quiet client is hung up on.
TEST_F(RobustnessTest, AQuietClientIsKeptUnlessTheServerSetsALimit) {
  auto quiet = Connect();
  EXPECT_TRUE(quiet->Silent(4s)) << "the server hung up on a quiet client";
  EXPECT_EQ(quiet->Exchange("k00000").status, '0');
  EXPECT_EQ(server->finished_connections(), 0);

  server.reset();
  options.idle_timeout = 500ms;
  server = std::make_unique<dataserver::DataServer>(options);
  std::string error;
  ASSERT_TRUE(server->Start(&error)) << error;
  auto hung_up = Connect();
  const auto rest = hung_up->ReadToClose(30s);
  ASSERT_TRUE(rest) << "a quiet client kept past the limit";
  EXPECT_TRUE(rest->empty());
  EXPECT_TRUE(WaitFinished(1));
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(RobustnessTest, StopEndsConnectedAndSilentClientsPromptly) {
  server->Arm(RequestKind::kTime, dataserver::Fault{.type = dataserver::FaultType::kSilence, .on = 0});
  auto idle = Connect();
  auto waiting = Connect();
  waiting->Send("k00000");
  auto half = Connect();
  half->Send("a000");
  ASSERT_TRUE(server->WaitForRequests(1, 2s));
  const auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(idle->ReadToClose(1s));
  EXPECT_TRUE(waiting->ReadToClose(1s));
  // No one listens any more.
  RawClient late(table(), server->port());
  EXPECT_FALSE(late.connected());
}

// A query any logged-in client may send: the sample's 500 sales rows joined with themselves five
// times, 3 * 10^13 rows to add up, which no machine finishes. Its work ends when its client hangs
// up, when the server stops, and past the server's query time-out; nothing else would end it.
std::string EndlessJoin(const std::string& alias) {
  std::string from;
  for (const char t : std::string("abcde")) from += std::string(from.empty() ? "" : ", ") + alias + " " + t;
  return from;
}

std::string EndlessQuery() {
  const std::string text = "SELECT decimal(sum(a.V_001_01), 17, 3) FROM " + EndlessJoin("LIBVEN/KYX_D0_00F");
  return "h" + Digits(static_cast<long>(text.size()), 5) + text;
}

// The same join as the filter of a data-set download, whose rows are read by `e`.
std::string EndlessDataSet(long record_length) {
  const std::string filter = "where k_001 in (select a.K_001 from " + EndlessJoin("\"LIBVEN/KYX_D0_00F\"") + ")";
  return "e00532" + Digits(10, 5) + Digits(record_length, 5) + Pad("", 10) + Pad(filter, 512);
}

class EndlessQueryTest : public SampleServer {
 protected:
  void TearDown() override {
    // A server whose query never stops cannot be stopped either: a test that saw it so leaves it
    // running rather than wait for ever, and fails.
    if (HasFailure()) {
      (void)server.release();
      return;
    }
    SampleServer::TearDown();
  }
  void Restart() {
    server.reset();
    server = std::make_unique<dataserver::DataServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  bool WaitFinished(int count, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (server->finished_connections() < count && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    return server->finished_connections() >= count;
  }
};

TEST_F(EndlessQueryTest, AQueryStopsWhenItsClientHangsUp) {
  {
    auto client = LoggedIn();
    client->Send(EndlessQuery());
    ASSERT_TRUE(server->WaitForRequests(2, 10s));
  }
  EXPECT_TRUE(WaitFinished(1, 10s)) << "the query ran on after its client had hung up";
  // The server serves the next client.
  auto next = LoggedIn();
  EXPECT_EQ(next->Exchange("k00000").status, '0');
}

TEST_F(EndlessQueryTest, StopEndsARunningQuery) {
  auto client = LoggedIn();
  client->Send(EndlessQuery());
  ASSERT_TRUE(server->WaitForRequests(2, 10s));
  // Stopped from a thread of its own, so that a stop that never returns fails the test instead of
  // holding it.
  auto stopped = std::make_shared<std::promise<void>>();
  std::thread stopper([stopped, s = server.get()] {
    s->Stop();
    stopped->set_value();
  });
  if (stopped->get_future().wait_for(10s) != std::future_status::ready) {
    stopper.detach();
    FAIL() << "the server did not stop while a query ran";
  }
  stopper.join();
  EXPECT_EQ(server->finished_connections(), 1);
  const auto rest = client->ReadToClose(5s);
  ASSERT_TRUE(rest) << "the client was not hung up on";
  EXPECT_TRUE(rest->empty()) << "a stopping server answers nothing more";
}

TEST_F(EndlessQueryTest, AQueryPastTheTimeOutIsAnsweredAsFailedAndTheSessionGoesOn) {
  const long length = DataSetRecordLength(db, dataserver::sample::kSales);
  ASSERT_GT(length, 0);
  options.query_timeout = 1s;
  Restart();
  auto client = LoggedIn();
  for (const std::string& request : {EndlessQuery(), EndlessDataSet(length)}) {
    SCOPED_TRACE(request.substr(0, 6));
    client->Send(request);
    const auto reply = client->ReadReply(30s);
    ASSERT_TRUE(reply.ok) << "no answer past the time-out";
    EXPECT_EQ(reply.status, '2');
    EXPECT_EQ(reply.length, 0);
  }
  // Nothing of either is left to read; the connection serves the next requests.
  auto reply = client->Exchange("i00000");
  EXPECT_EQ(reply.status, '1');
  EXPECT_EQ(reply.length, 0);
  EXPECT_EQ(client->Exchange("f00005" + Digits(10, 5)).length, 0);
  const std::string text = "SELECT k_001 FROM LIBVEN/KYX_D0_00F where K_001 = '2024' group by k_001";
  reply = client->Exchange("h" + Digits(static_cast<long>(text.size()), 5) + text);
  EXPECT_EQ(reply.status, '1');
  EXPECT_EQ(table().DecodeText(reply.payload), "2024");
  EXPECT_EQ(server->finished_connections(), 0);
}

}  // namespace
}  // namespace kyx::test
