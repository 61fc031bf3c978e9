// The relay's limits under loopback clients that try to exhaust it: dead
// connections are let go, a client that never reads is closed before its
// answers pile up, and running out of descriptors locks nobody out for good.
//
// Descriptors are counted in /proc/self/fd, memory is the live heap (the
// allocator's own count, also under ASan, where freed blocks sit in
// quarantine and RSS would never shrink).

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "heap_bytes.h"
#include "loopback_connection.h"
#include "probed_relay.h"
#include "relay_thread.h"

using namespace std::chrono_literals;
using namespace probed_relay;

namespace {

std::size_t openDescriptors(const std::string& process = "self") {
  std::size_t count = 0;
  if (DIR* folder = opendir(("/proc/" + process + "/fd").c_str())) {
    while (const dirent* entry = readdir(folder)) count += entry->d_name[0] != '.';
    closedir(folder);
  }
  return count;
}

// CPU time (user + system) that a process has used.
std::chrono::milliseconds cpuTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // The fields after the command name, which is in parentheses.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return std::chrono::milliseconds((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}

// The probed relay (probed_relay.h).
class RelayLimits : public ProbedRelay {};

TEST_F(RelayLimits, AThousandShortConnectionsLeaveNeitherDescriptorsNorMemory) {
  // One warm-up connection first, so that the allocator's first growth is
  // not counted against the relay.
  {
    loopback::Connection c("127.0.0.1", relay->port, loopback::clientAddress(0));
    c.sendAll(handshake);
    ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerHello);
  }
  ASSERT_TRUE(eventually([this] { return relayClients() == 1; }, 10s));
  const auto descriptors = openDescriptors();
  const auto heap = liveHeapBytes();

  // Each from an address of its own, so that no replacement can tidy up
  // after it; they leave by FIN, by reset, or after closing their sending
  // side first (the answer still reaches them).
  constexpr int connections = 1000;
  for (int i = 0; i < connections; ++i) {
    loopback::Connection c("127.0.0.1", relay->port, loopback::clientAddress(i));
    c.sendAll(handshake);
    switch (i % 3) {
      case 0:
        ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerHello) << "connection " << i;
        break;
      case 1:
        ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerHello) << "connection " << i;
        c.abort();
        break;
      case 2:
        c.shutdownWrite();
        ASSERT_EQ(c.readAnswer(10s).value_or("none"), answerHello) << "connection " << i;
        EXPECT_TRUE(c.waitForClose(10s)) << "the relay kept a half-closed connection " << i;
        break;
    }
  }
  // Only the probe is left, and the descriptors are those of before.
  EXPECT_TRUE(eventually([this] { return relayClients() == 1; }, 10s)) << relayClients() << " entries left";
  EXPECT_TRUE(eventually([&] { return openDescriptors() <= descriptors; }, 10s))
      << "descriptors: " << descriptors << " before, " << openDescriptors() << " after";
  EXPECT_TRUE(eventually([&] { return liveHeapBytes() <= heap + heapSlack; }, 10s));
  std::printf("after %d connections: %zu -> %zu descriptors, heap %zu -> %zu KiB\n", connections, descriptors,
              openDescriptors(), heap / 1024, liveHeapBytes() / 1024);
}

// A client that floods and never reads: the relay's memory stays within its
// output limit and the well-behaved client is answered in time all along.
// (Whether the relay closes the flooder within the time depends on how much
// the OS buffers first; relay_protocol_test shows the close itself.)
TEST_F(RelayLimits, AClientThatNeverReadsCannotPileUpAnswersInTheRelay) {
  const auto heap = liveHeapBytes();
  std::atomic<bool> flooding{true};
  std::atomic<std::size_t> heapPeak{heap};
  // Samples the heap while the flood lasts (a measurement, not a check).
  std::thread sampler([&] {
    while (flooding) {
      heapPeak = std::max(heapPeak.load(), liveHeapBytes());
      std::this_thread::sleep_for(20ms);
    }
  });

  loopback::Connection flooder("127.0.0.1", relay->port, loopback::clientAddress(1));
  flooder.setSendTimeout(2s);
  // One message per write, paced so that each arrives as a read of its own
  // and is answered (sent back to back they would merge into a few large
  // reads, a few answers); the answers are never read. Bounded: 400 000
  // messages or 8 s.
  int sent = 0;
  std::string ended = "still open";
  const auto start = Clock::now();
  try {
    for (; sent < 400000 && Clock::now() < start + 8s; ++sent) {
      flooder.sendAll(heartbeat);
      std::this_thread::sleep_for(20us);
    }
  } catch (const std::exception& e) {
    ended = e.what();
  }
  const auto took = std::chrono::duration<double>(Clock::now() - start).count();
  const auto pending = onLoop(relay->loop, [this] {
    std::size_t bytes = 0;
    for (const auto& [address, connection] : relay->relay->clients()) bytes += connection->pending_bytes();
    return bytes;
  });
  flooding = false;
  sampler.join();
  std::printf(
      "flood: %d messages in %.1f s, then \"%s\"; answers queued in the relay %zu bytes; heap %zu KiB, peak +%zu KiB\n",
      sent, took, ended.c_str(), pending, heap / 1024, (heapPeak - std::min(heapPeak.load(), heap)) / 1024);
  EXPECT_LE(pending, RelayService::Options{}.outputLimit + 1024);
  EXPECT_LE(heapPeak.load(), heap + heapSlack) << "the unread answers piled up in the relay";
  flooder.abort();
  EXPECT_TRUE(eventually([this] { return relayClients() == 1; }, 10s));
}

// The limits leave ordinary heavy use alone: ten clients sending a hundred
// barcodes each, as fast as they are answered, get every one typed whole
// (its digits, then Enter, nothing of another between) and each client's in
// the order it sent them.
TEST_F(RelayLimits, AThousandBarcodesFromTenClientsAreTypedWholeAndInOrder) {
  constexpr int clients = 10, perClient = 100;
  std::vector<std::thread> senders;
  std::atomic<int> refused{0};
  for (int c = 0; c < clients; ++c)
    senders.emplace_back([&, c] {
      loopback::Connection connection("127.0.0.1", relay->port, loopback::clientAddress(c));
      for (int n = 0; n < perClient; ++n) {
        const auto barcode = std::to_string(10000000 + c * 1000 + n);
        connection.sendAll(R"({"type":"BARCODE","data":")" + barcode + R"("})");
        if (connection.readAnswer(10s).value_or("none") != R"({"code":0,"data":"SUCCESS"})") ++refused;
      }
    });
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(refused.load(), 0);

  const auto typedBarcodes = [this] {
    return onLoop(relay->loop, [this] {
      std::vector<std::string> barcodes(1);
      for (const auto key : relay->keyboard->pressedKeys()) {
        if (key == VirtualKey::VK_RETURN)
          barcodes.emplace_back();
        else
          barcodes.back() += static_cast<char>('0' + (vkCode(key) - vkCode(VirtualKey::VK_0)));
      }
      barcodes.pop_back();  // what follows the last Enter
      return barcodes;
    });
  };
  ASSERT_TRUE(eventually([&] { return typedBarcodes().size() >= clients * perClient; }, 30s))
      << typedBarcodes().size() << " barcodes typed";
  const auto typed = typedBarcodes();
  EXPECT_EQ(typed.size(), static_cast<std::size_t>(clients * perClient));
  std::vector<int> next(clients, 0);
  for (const auto& barcode : typed) {
    const int value = barcode.size() == 8 ? std::stoi(barcode) - 10000000 : -1;
    const int c = value / 1000, n = value % 1000;
    ASSERT_TRUE(value >= 0 && c < clients && n < perClient) << "not a barcode that was sent: " << barcode;
    EXPECT_EQ(n, next[c]) << "client " << c << " out of order";
    next[c] = n + 1;
  }
}

// The relay in a child process with only `limit` descriptors, which some
// loopback clients use up. Forked before this process starts any thread.
class RelayChild {
 public:
  explicit RelayChild(rlim_t limit) {
    int portPipe[2], stopPipe[2];
    if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(portPipe[0]);
      close(stopPipe[1]);
      rlimit lowered{limit, limit};
      setrlimit(RLIMIT_NOFILE, &lowered);
      {
        RelayThread relay(std::chrono::milliseconds(0));
        const std::uint16_t relayPort = relay.port;
        if (write(portPipe[1], &relayPort, sizeof relayPort) != sizeof relayPort) _exit(3);
        char byte;
        while (read(stopPipe[0], &byte, 1) > 0) {
        }
      }
      // Straight out: this is a copy of the test process, whose exit
      // handlers belong to the parent.
      _exit(0);
    }
    close(portPipe[1]);
    close(stopPipe[0]);
    stop_ = stopPipe[1];
    pollfd waiting{portPipe[0], POLLIN, 0};
    if (poll(&waiting, 1, 10000) == 1 && read(portPipe[0], &port, sizeof port) != sizeof port) port = 0;
    close(portPipe[0]);
  }
  ~RelayChild() {
    if (pid_ <= 0) return;
    if (stop_ >= 0) close(stop_);
    if (!eventually([this] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, 10s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  // Asks the relay to stop and returns its exit status (-1 when it had to be killed).
  int stop() {
    close(stop_);
    stop_ = -1;
    if (!eventually([this] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, 10s)) return -1;
    pid_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  pid_t pid() const { return pid_; }
  std::uint16_t port = 0;

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  int status_ = 0;
};

// Counts the clients answered within `limit` (one deadline for all).
int answered(std::vector<loopback::Connection>& clients, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int count = 0;
  for (auto& c : clients) {
    const auto left = std::max(std::chrono::milliseconds(0),
                               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    count += c.readAnswer(left).value_or("none") == answerHello;
  }
  return count;
}

// No fixture: the child must be forked before any thread exists.
TEST(RelayDescriptorExhaustion, ServiceComesBackAsSoonAsDescriptorsAreFree) {
#ifdef HEAP_BYTES_ASAN
  // The sanitizers need descriptors of their own: the vptr check opens a
  // pipe to test whether memory is readable, and takes an object for broken
  // when it cannot; reports need the symbolizer. Without descriptors they
  // fail the relay for what is not its fault, so this runs in the release
  // build (build/linux-release).
  GTEST_SKIP() << "needs a build without sanitizers: they cannot run without descriptors";
#endif
  loopback::raiseFileLimit();
  constexpr rlim_t limit = 64;
  RelayChild child(limit);
  ASSERT_GT(child.pid(), 0);
  ASSERT_NE(child.port, 0);

  // More clients than the relay has descriptors, each from its own address,
  // all staying connected: the kernel takes every connection, the relay
  // cannot accept them all.
  constexpr int addresses = 200;
  std::vector<loopback::Connection> clients;
  for (int i = 0; i < addresses; ++i) {
    clients.emplace_back("127.0.0.1", child.port, loopback::clientAddress(i));
    clients.back().sendAll(handshake);
  }
  const int served = answered(clients, 2s);
  std::printf("with %d descriptors: %d of %d clients answered\n", static_cast<int>(limit), served, addresses);
  EXPECT_GT(served, 0);
  EXPECT_LT(served, addresses);

  // Locked out for now, and the listener waits without spinning.
  loopback::Connection late("127.0.0.1", child.port, "127.0.0.1");
  late.sendAll(heartbeat);
  const auto cpuBefore = cpuTime(child.pid());
  EXPECT_FALSE(late.readAnswer(1s).has_value());
  const auto cpuSpent = cpuTime(child.pid()) - cpuBefore;
  std::printf("relay CPU over 1 s without descriptors: %lld ms\n", static_cast<long long>(cpuSpent.count()));
  EXPECT_LT(cpuSpent, 300ms) << "the listener spins while it cannot accept";

  // Everyone leaves: their descriptors come back and the waiting client is
  // served, without any restart.
  const auto left = Clock::now();
  clients.clear();
  const auto answer = late.readAnswer(10s);
  const auto restored = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - left);
  EXPECT_EQ(answer.value_or("none"), answerOk);
  std::printf("service restored %lld ms after the clients left\n", static_cast<long long>(restored.count()));

  // And it stays restored: a second wave of fewer clients than the limit is
  // served whole.
  for (int i = 0; i < 20; ++i) {
    clients.emplace_back("127.0.0.1", child.port, loopback::clientAddress(i));
    clients.back().sendAll(handshake);
  }
  EXPECT_EQ(answered(clients, 10s), 20);
  clients.clear();
  late.close();
  EXPECT_EQ(child.stop(), 0);
}

}  // namespace
