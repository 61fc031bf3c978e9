// The relay (relay_console, with the real address lookup) on a LAN of the
// test's own that comes, changes and goes: in the network namespace this
// test runs in (scripts/netns-run --loopback-only), veth pairs stand for the PC's adapters,
// both ends in the namespace, so nothing leaves it. Every wait is for a line
// of the relay or an answer on the address, with a deadline.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console_process.h"
#include "poll_until.h"
#include "send_and_receive.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string heartbeat = R"({"type":"HEARTBEAT","data":null})";
const std::string answerOk = R"({"code":0,"data":"OK"})";
// The relay serves a new address within this of the change.
constexpr auto kFollowLimit = 5s;

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    pclose(pipe);
  }
  return output;
}

bool ip(const std::string& arguments) { return std::system(("ip " + arguments).c_str()) == 0; }

// An adapter of the PC: one end of a veth pair (the other end stands for the
// LAN), with an address and, when `gateway` is given, the default route.
bool addAdapter(const std::string& name, const std::string& address, const std::string& gateway, int metric = 0) {
  return ip("link add " + name + " type veth peer name " + name + "p") && ip("addr add " + address + " dev " + name) &&
         ip("link set " + name + "p up") && ip("link set " + name + " up") &&
         (gateway.empty() ||
          ip("route add default via " + gateway + " dev " + name + " metric " + std::to_string(metric)));
}

// A connection to address:22222 that the test only watches for its end.
class OpenConnection {
 public:
  explicit OpenConnection(const std::string& address) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(22222);
    inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
  }
  ~OpenConnection() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return connected_; }
  // True once the relay has closed it (end of stream or reset) within `limit`.
  bool closedWithin(std::chrono::milliseconds limit) {
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(limit.count())) <= 0) return false;
    char byte;
    return recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

bool answers(const std::string& address) {
  try {
    return sendAndReceive(address, heartbeat, 1s) == answerOk;
  } catch (const std::exception&) {
    return false;
  }
}

// How long after `since` the address answered a heartbeat; absent if it did
// not within the limit.
std::optional<double> secondsUntilServed(const std::string& address, Clock::time_point since) {
  if (!pollUntil([&] { return answers(address); }, kFollowLimit + 1s)) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - since).count();
}

class RelayFollowsNetwork : public testing::Test {
 protected:
  void SetUp() override {
    // Interfaces are made only where nothing but loopback has an address.
    const auto global = commandOutput("ip -4 -o addr show scope global 2>&1");
    ASSERT_TRUE(global.empty())
        << "not in a network namespace of its own (run under scripts/netns-run --loopback-only): " << global;
  }
  void TearDown() override {
    for (const char* name : {"kv0", "kw0"}) std::system((std::string("ip link del ") + name + " 2>/dev/null").c_str());
  }

  // Lines of the relay until one starts with `prefix` or `limit` passes;
  // every line read is kept in `lines`.
  std::string lineStartingWith(ConsoleProcess& relay, const std::string& prefix, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      const auto line = relay.readLine(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
      if (line.empty()) break;
      lines.push_back(line);
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }

  std::vector<std::string> lines;
};

TEST_F(RelayFollowsNetwork, ServesTheLanAddressAsItComesChangesAndGoes) {
  ConsoleProcess relay(RELAY_CONSOLE_PATH, {"--keys", "print"});
  ASSERT_TRUE(relay.started());

  // Loopback only, as at a login before the Wi-Fi has connected: no address.
  EXPECT_EQ(relay.readLine(20s), "relay: stopped, no address");
  EXPECT_EQ(relay.readLine(20s), "notice: 获取网络IP失败");
  EXPECT_FALSE(answers("127.0.0.1")) << "the relay serves on loopback";

  // The LAN comes.
  auto changed = Clock::now();
  ASSERT_TRUE(addAdapter("kv0", "10.77.0.2/24", "10.77.0.1"));
  const auto appeared = secondsUntilServed("10.77.0.2", changed);
  ASSERT_TRUE(appeared) << "10.77.0.2 was not served within " << kFollowLimit.count() << " s";
  EXPECT_LE(*appeared, 5.0);
  EXPECT_EQ(lineStartingWith(relay, "relay: running", 5s), "relay: running on 10.77.0.2:22222");
  for (const auto& line : lines) EXPECT_EQ(line.find("127."), std::string::npos) << line;
  EXPECT_FALSE(answers("127.0.0.1"));

  // A new lease: the adapter's address changes.
  changed = Clock::now();
  ASSERT_TRUE(ip("addr flush dev kv0") && ip("addr add 10.77.0.9/24 dev kv0") &&
              ip("route add default via 10.77.0.1 dev kv0"));
  const auto renumbered = secondsUntilServed("10.77.0.9", changed);
  ASSERT_TRUE(renumbered) << "10.77.0.9 was not served within " << kFollowLimit.count() << " s";
  EXPECT_EQ(lineStartingWith(relay, "relay: running", 5s), "relay: running on 10.77.0.9:22222");

  // Docked: another adapter takes the default route, the old address stays
  // the PC's but is no longer served; its connections are closed.
  OpenConnection scanner("10.77.0.9");
  ASSERT_TRUE(scanner.connected());
  changed = Clock::now();
  ASSERT_TRUE(addAdapter("kw0", "10.78.0.2/24", "10.78.0.1", 1) && ip("route del default dev kv0"));
  const auto docked = secondsUntilServed("10.78.0.2", changed);
  ASSERT_TRUE(docked) << "10.78.0.2 was not served within " << kFollowLimit.count() << " s";
  EXPECT_EQ(lineStartingWith(relay, "relay: running", 5s), "relay: running on 10.78.0.2:22222");
  EXPECT_FALSE(answers("10.77.0.9")) << "the old address is still served";
  EXPECT_TRUE(scanner.closedWithin(1s)) << "a connection to the old address is still open";

  // Every LAN goes: stopped, no address shown, one notice.
  changed = Clock::now();
  ASSERT_TRUE(ip("link del kw0") && ip("link del kv0"));
  EXPECT_EQ(lineStartingWith(relay, "relay: stopped, no address", kFollowLimit), "relay: stopped, no address");
  const double gone = std::chrono::duration<double>(Clock::now() - changed).count();
  EXPECT_EQ(lineStartingWith(relay, "notice:", 2s), "notice: 获取网络IP失败");

  // And comes back.
  changed = Clock::now();
  ASSERT_TRUE(addAdapter("kv0", "10.77.0.2/24", "10.77.0.1"));
  const auto back = secondsUntilServed("10.77.0.2", changed);
  ASSERT_TRUE(back) << "10.77.0.2 was not served again within " << kFollowLimit.count() << " s";

  std::printf(
      "from the change to serving: LAN appears %.2f s, new lease %.2f s, docked %.2f s, LAN back %.2f s;"
      " LAN gone to stopped %.2f s\n",
      *appeared, *renumbered, *docked, *back, gone);
}

// Gone and back within a second, as a Wi-Fi that roams: at most one restart
// and at most one notice; the address is served afterwards.
TEST_F(RelayFollowsNetwork, AFlapCausesAtMostOneRestart) {
  ASSERT_TRUE(addAdapter("kv0", "10.77.0.2/24", "10.77.0.1"));
  ConsoleProcess relay(RELAY_CONSOLE_PATH, {"--keys", "print"});
  ASSERT_TRUE(relay.started());
  ASSERT_EQ(lineStartingWith(relay, "relay: running", 20s), "relay: running on 10.77.0.2:22222");
  lines.clear();

  // The stimulus has its own timing: the address is away for 300 ms.
  ASSERT_EQ(std::system("ip addr del 10.77.0.2/24 dev kv0 && sleep 0.3 && ip addr add 10.77.0.2/24 dev kv0 &&"
                        " ip route add default via 10.77.0.1 dev kv0"),
            0);
  const auto flapped = Clock::now();
  ASSERT_TRUE(secondsUntilServed("10.77.0.2", flapped)) << "not served after the flap";
  // What the relay says about it is over by the time a change would have
  // been followed.
  lineStartingWith(relay, "never", kFollowLimit);
  int restarts = 0, notices = 0;
  for (const auto& line : lines) {
    restarts += line.rfind("relay: running", 0) == 0;
    notices += line.rfind("notice:", 0) == 0;
  }
  EXPECT_LE(restarts, 1);
  EXPECT_LE(notices, 1);
  EXPECT_TRUE(answers("10.77.0.2"));
  std::printf("a 300 ms flap: %d restart(s), %d notice(s)\n", restarts, notices);
}

}  // namespace
