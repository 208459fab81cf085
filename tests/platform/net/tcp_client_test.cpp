/*
 * Tests the TCP client calls against a loopback peer that runs its script on a thread of its own.
 * The calls covered are whole-message send and receive, local address and linger, refused and
 * timed-out connects, silence, dropped and reset connections, the Italian text for each failure,
 * and name resolution. A test opens a socket with open_socket and connect, waits with wait_ready,
 * and moves bytes with send_all, send_some and receive. It calls the peer's join before it checks
 * what the peer's script recorded. A Status converts to true on success and carries a message and
 * the system's number.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/net/net.h"
#include "tests/platform/net/loopback_peer.h"

namespace kyx::net {
namespace {

using namespace std::chrono_literals;
using test::LoopbackPeer;
using test::PeerConnection;

// A connected client socket, closed at the end of the test.
struct Client {
  // Stays kNoSocket when opening fails; the destructor closes whatever is held either way.
  Socket socket = kNoSocket;
  Status status;
  explicit Client(uint16_t port, std::chrono::milliseconds timeout = 2000ms) {
    // The connect is tried only after the socket opened, so status keeps the first failure for the
    // test to report.
    status = open_socket(socket);
    if (status) status = connect(socket, test::loopback_address(), port, timeout);
  }
  ~Client() { close(socket); }
};

// Receives until `n` bytes have come or a wait times out.
std::string receive_exactly(Socket s, std::size_t n) {
  std::string got;
  // A read wait that is not ready within 2 s ends the loop, so a short answer returns fewer than n
  // bytes instead of hanging.
  while (got.size() < n && wait_ready(s, Direction::kRead, 2000ms) == Readiness::kReady) {
    char buffer[512];
    // Asks only for what is still missing, so bytes past n stay in the socket: with n 3003 and
    // full reads, five reads of 512 make 2560 and the sixth asks for 443.
    const Transfer t = receive(s, buffer, std::min(sizeof buffer, n - got.size()));
    // The peer closed: what arrived so far is returned.
    if (t.closed) break;
    got.append(buffer, t.bytes);
  }
  return got;
}

// A port on 127.0.0.1 where nobody listens: bound once, then released.
uint16_t unused_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port is 0, so bind takes a free port and getsockname reads it back; once
  // closed, nothing listens there.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  ::close(fd);
  return ntohs(at.sin_port);
}

TEST(TcpClient, SendsAndReceivesWholeMessagesBothWays) {
  std::string request;
  LoopbackPeer peer([&](PeerConnection& c) {
    // The peer reads the whole request before it answers with 3 bytes and then 3000 more.
    request = c.receive(70000);
    c.dribble("abc");
    c.send(std::string(3000, 'x'));
  });
  Client client(peer.port());
  ASSERT_TRUE(client.status) << client.status.message();
  std::string big(70000, '\0');
  // A byte that is lost, repeated or out of place changes the comparison at the end.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  ASSERT_TRUE(send_all(client.socket, big.data(), big.size(), 2000ms));
  EXPECT_EQ(receive_exactly(client.socket, 3003), "abc" + std::string(3000, 'x'));
  // The peer's thread writes request, so it is read only after join.
  peer.join();
  EXPECT_EQ(request, big);
}

TEST(TcpClient, LocalAddressAndLingerOfAConnectedSocket) {
  uint16_t seen_port = 0;
  // Holds the connection open until the client closes it.
  LoopbackPeer peer([&](PeerConnection& c) { c.wait_for_close(); });
  Client client(peer.port());
  ASSERT_TRUE(client.status) << client.status.message();
  uint32_t address = 0;
  ASSERT_TRUE(local_address(client.socket, address, seen_port));
  EXPECT_EQ(address_text(address), "127.0.0.1");
  EXPECT_NE(seen_port, 0);
  EXPECT_TRUE(set_linger(client.socket, true, 0));
  // A missing socket fails instead of giving an address.
  EXPECT_FALSE(local_address(kNoSocket, address, seen_port));
}

TEST(TcpClient, ConnectionRefusedFailsAtOnce) {
  Socket s = kNoSocket;
  ASSERT_TRUE(open_socket(s));
  const auto start = std::chrono::steady_clock::now();
  // The time-out is far above the 1000 ms limit checked below, so only the refusal itself can end
  // the connect in time.
  const Status st = connect(s, test::loopback_address(), unused_port(), 5000ms);
  EXPECT_FALSE(st);
  EXPECT_NE(st.message().find("refused"), std::string::npos) << st.message();
  EXPECT_EQ(st.number(), ECONNREFUSED);
  EXPECT_EQ(ItalianText(st), "collegamento rifiutato, nessun server in ascolto su quella porta");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  close(s);
}

// A listener that never accepts, with its queue full: the handshake of a further connection is
// never answered, so only the time-out ends the connect.
TEST(TcpClient, ConnectGivesUpAfterItsTimeOut) {
  LoopbackPeer peer(nullptr, 0);
  std::vector<Socket> fillers;
  bool pending = false;
  // Connects until one fails, to learn that the listener's queue can be filled at all.
  for (int i = 0; i < 8 && !pending; ++i) {
    Socket s = kNoSocket;
    ASSERT_TRUE(open_socket(s));
    fillers.push_back(s);
    pending = !connect(s, test::loopback_address(), peer.port(), 200ms);
  }
  // Closing the fillers empties the queue again before the timed round.
  for (Socket s : fillers) close(s);
  fillers.clear();
  if (!pending) GTEST_SKIP() << "the loopback listener's queue never filled";

  // Fill it again and time the connect that cannot complete.
  bool timed_out = false;
  for (int i = 0; i < 8 && !timed_out; ++i) {
    Socket s = kNoSocket;
    ASSERT_TRUE(open_socket(s));
    fillers.push_back(s);
    const auto start = std::chrono::steady_clock::now();
    const Status st = connect(s, test::loopback_address(), peer.port(), 300ms);
    if (!st) {
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(st.message(), "connect: timed out");
      EXPECT_EQ(ItalianText(st), "tempo scaduto, il server non ha risposto");
      // Nearly the whole 300 ms must pass, which shows the time-out and not a refusal ended it.
      EXPECT_GE(took, 290ms);
      EXPECT_LT(took, 2000ms);
      timed_out = true;
    }
  }
  EXPECT_TRUE(timed_out);
  for (Socket s : fillers) close(s);
}

TEST(TcpClient, SilenceTimesOutAndADroppedConnectionIsReported) {
  LoopbackPeer peer([](PeerConnection& c) {
    // The pause keeps the 20 ms read wait below empty, while the socket is already writable.
    std::this_thread::sleep_for(150ms);
    c.send("z");
    c.drop();
  });
  Client client(peer.port());
  ASSERT_TRUE(client.status) << client.status.message();
  EXPECT_EQ(wait_ready(client.socket, Direction::kRead, 20ms), Readiness::kTimedOut);
  EXPECT_EQ(wait_ready(client.socket, Direction::kWrite, 20ms), Readiness::kReady);
  EXPECT_EQ(receive_exactly(client.socket, 1), "z");
  // After the drop the socket reads as ready, and the read reports the end with no bytes.
  ASSERT_EQ(wait_ready(client.socket, Direction::kRead, 2000ms), Readiness::kReady);
  char c;
  const Transfer t = receive(client.socket, &c, 1);
  EXPECT_TRUE(t.closed);
  EXPECT_EQ(t.bytes, 0u);
  peer.join();
}

TEST(TcpClient, SendingOnAResetConnectionReportsItWithoutASignal) {
  // The peer resets only after the client has said one byte, so that the reset cannot reach the
  // client while its connect is still completing.
  LoopbackPeer peer([](PeerConnection& c) {
    c.receive(1);
    c.drop(true);
  });
  Client client(peer.port());
  ASSERT_TRUE(client.status) << client.status.message();
  // This byte lets the peer's receive(1) return and send the reset.
  ASSERT_TRUE(send_all(client.socket, "!", 1, 1000ms));
  peer.join();
  // Readable here means the reset has arrived.
  ASSERT_EQ(wait_ready(client.socket, Direction::kRead, 2000ms), Readiness::kReady);
  const std::string data(1000, 'q');
  Transfer t;
  // The first sends after a reset may still be taken by the local system, so up to five tries are
  // made; the process must survive them to reach the checks.
  for (int i = 0; i < 5 && !t.closed; ++i) t = send_some(client.socket, data.data(), data.size());
  EXPECT_TRUE(t.closed) << t.message;
  const Status st = send_all(client.socket, data.data(), data.size(), 100ms);
  EXPECT_FALSE(st);
  EXPECT_EQ(ItalianText(st), "collegamento interrotto dal server") << st.message();
}

// The reasons no test can bring about on a loopback (a network or a host out of reach) and one
// the programs have no words of their own for, which keeps the system's number; success has none.
TEST(TcpClient, EveryFailureHasItsItalianText) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {ENETUNREACH, "rete non raggiungibile"},
      {EHOSTUNREACH, "server non raggiungibile"},
      {EMFILE, "errore di rete (codice 24)"},
  };
  // The message is ignored: the text follows the number alone, and a number with no words of its
  // own is shown as a code.
  for (const auto& c : cases) EXPECT_EQ(ItalianText(Status::Error("anything", c.number)), c.text);
  EXPECT_EQ(ItalianText(Status::Ok()), "");
}

TEST(TcpClient, AClosedOrMissingSocketCannotBeWaitedOn) {
  EXPECT_EQ(wait_ready(kNoSocket, Direction::kRead, 10ms), Readiness::kFailed);
  char c;
  // A missing socket reports closed rather than an error.
  EXPECT_TRUE(receive(kNoSocket, &c, 1).closed);
  EXPECT_TRUE(send_some(kNoSocket, &c, 1).closed);
}

TEST(Names, ResolvesDottedAddressesAndLocalNames) {
  uint32_t a = 0;
  ASSERT_TRUE(resolve("127.0.0.1", a));
  EXPECT_EQ(a, test::loopback_address());
  ASSERT_TRUE(resolve("10.1.2.3", a));
  EXPECT_EQ(address_text(a), "10.1.2.3");
  ASSERT_TRUE(resolve("localhost", a));  // from the hosts file
  EXPECT_EQ(address_text(a), "127.0.0.1");
  const Status none = resolve("", a);
  EXPECT_FALSE(none);
  EXPECT_EQ(ItalianText(none), "nome del server non trovato");
  // The top byte prints as 255 like the others.
  EXPECT_EQ(address_text(0xFFFFFFFFu), "255.255.255.255");
  std::string name;
  ASSERT_TRUE(host_name(name));
  EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace kyx::net
