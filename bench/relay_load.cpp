// relay_load: the relay measured from the outside, over loopback only.
//
//   relay_load [--startup SOCKET FRAME]
//                         runs every measurement and prints one table; the
//                         start-up figures of the host (measured by
//                         scripts/bench, in ms) go into the same table
//   relay_load roundtrip  only the round-trip rows (for repeated runs)
//   relay_load serve      runs a bare relay (recording keyboard, free port on
//                         127.0.0.1), prints its port and runs until stdin ends;
//                         the table measures memory and idle CPU on this child
//
// The relay under test is the product's RelayService on an EventLoop thread
// of its own; the clients are plain blocking sockets (loopback_client.h), so
// nothing of the relay's own machinery is on the client side.

#include <pthread.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/socket.h>

#include "loopback_client.h"
#include "relay_thread.h"
#include "routes/relay_service.h"
#include "service/recording_keyboard.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const std::string heartbeat = R"({"type":"HEARTBEAT"})";
const std::string answerOk = R"({"code":0,"data":"OK"})";
const std::string handshake = R"({"type":"HANDSHAKE"})";

// The reference: a server on the same socket facility and loop that answers
// every chunk with a reply of the relay's size, and does nothing else.
class BareServerThread {
 public:
  BareServerThread() {
    std::promise<std::uint16_t> bound;
    thread_ = std::thread([this, &bound] {
      loop.post([this, &bound]() {
        [](BareServerThread* self, std::promise<std::uint16_t>* bound) -> plovren::Task<void> {
          self->listener_ = co_await plovren::ServerSocket::bind("127.0.0.1", 0);
          self->listener_->listen([self](std::shared_ptr<plovren::Socket> connection) {
            std::weak_ptr<plovren::Socket> weak = connection;
            self->connections_.push_back(connection);
            connection->listen([weak](std::span<const std::uint8_t>) {
              if (auto c = weak.lock()) c->write(answerOk);
            });
          });
          bound->set_value(self->listener_->port());
        }(this, &bound).detach();
      });
      loop.run();
      for (auto& c : connections_) c->destroy();
      connections_.clear();
      if (listener_) listener_->close();
      listener_.reset();
    });
    port = bound.get_future().get();
  }
  ~BareServerThread() {
    loop.post([this] { loop.stop(); });
    thread_.join();
  }
  plovren::EventLoop loop;
  std::uint16_t port = 0;

 private:
  std::shared_ptr<plovren::ServerSocket> listener_;
  std::vector<std::shared_ptr<plovren::Socket>> connections_;
  std::thread thread_;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void row(const std::string& what, const std::string& value, const std::string& target = "") {
  std::printf("| %-58s | %-30s | %-22s |\n", what.c_str(), value.c_str(), target.c_str());
}

// ---- 1. round trip ----

// The CPUs this process may run on, in order.
std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

bool pinCurrentThread(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// Where the scheduler puts the client and the server decides much of a
// loopback round trip (same core or not, a core that is asleep), and it
// differs from run to run. So the client runs on one CPU and both servers
// on another: the two are measured under the same placement. Returns how
// the threads were placed.
std::string pinRoundTrip(plovren::EventLoop& relayLoop, plovren::EventLoop& bareLoop) {
  const auto cpus = allowedCpus();
  if (cpus.size() < 2) return "threads not pinned (one CPU)";
  const int client = cpus[0], server = cpus[1];
  const bool pinned = onLoop(relayLoop, [&] { return pinCurrentThread(server); }) &&
                      onLoop(bareLoop, [&] { return pinCurrentThread(server); }) && pinCurrentThread(client);
  if (!pinned) return "threads not pinned (refused)";
  return "client on CPU " + std::to_string(client) + ", servers on CPU " + std::to_string(server);
}

std::string roundTrips(std::vector<double>& relay, std::vector<double>& bare) {
  RelayThread relayThread(0ns);
  BareServerThread bareThread;
  const std::string placement = pinRoundTrip(relayThread.loop, bareThread.loop);
  loopback::Connection toRelay("127.0.0.1", relayThread.port, "127.0.0.1");
  loopback::Connection toBare("127.0.0.1", bareThread.port, "127.0.0.1");
  auto one = [](loopback::Connection& c, std::vector<double>* into) {
    const auto start = Clock::now();
    c.sendAll(heartbeat);
    const auto answer = c.readAnswer(2s);
    if (!answer || *answer != answerOk) throw std::runtime_error("wrong or missing HEARTBEAT answer");
    if (into) into->push_back(micros(Clock::now() - start));
  };
  for (int i = 0; i < 300; ++i) one(toRelay, nullptr), one(toBare, nullptr);
  // Blocks of the two alternate, so both see the same machine load.
  for (int block = 0; block < 20; ++block) {
    for (int i = 0; i < 250; ++i) one(toRelay, &relay);
    for (int i = 0; i < 250; ++i) one(toBare, &bare);
  }
  // The other measurements choose their own placement again.
  const auto cpus = allowedCpus();
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int cpu : cpus) CPU_SET(cpu, &all);
  pthread_setaffinity_np(pthread_self(), sizeof all, &all);
  return placement;
}

// ---- 2. throughput ----

// Each connection has one HEARTBEAT outstanding at a time (so TCP never joins
// two messages into one read); one client thread drives all of them.
double answeredPerSecond(std::uint16_t port, int connections, std::chrono::milliseconds duration, int firstAddress) {
  std::vector<loopback::Connection> clients;
  for (int i = 0; i < connections; ++i) {
    clients.emplace_back("127.0.0.1", port, loopback::clientAddress(firstAddress + i));
    clients.back().sendAll(handshake);
    if (!clients.back().readAnswer(2s)) throw std::runtime_error("no HANDSHAKE answer");
  }
  std::vector<pollfd> polls;
  std::vector<std::string> partial(clients.size());
  for (auto& c : clients) polls.push_back({c.fd(), POLLIN, 0});
  long answered = 0;
  const auto start = Clock::now();
  const auto end = start + duration;
  for (auto& c : clients) c.sendAll(heartbeat);
  while (Clock::now() < end) {
    if (::poll(polls.data(), polls.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < polls.size(); ++i) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[512];
      const auto got = ::recv(polls[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got <= 0) throw std::runtime_error("the relay closed a connection under load");
      partial[i].append(chunk, static_cast<std::size_t>(got));
      std::size_t at;
      while ((at = partial[i].find('}')) != std::string::npos) {
        partial[i].erase(0, at + 1);
        ++answered;
        clients[i].sendAll(heartbeat);
      }
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(answered) / seconds;
}

// ---- 3. typing ----

struct TypingFigures {
  std::vector<double> firstKey;    // µs from arrival to the first key press
  std::vector<double> pauseError;  // µs, |press-to-press gap − 20 ms|
};

TypingFigures typing() {
  RelayThread relayThread;
  onLoop(relayThread.loop, [&] { relayThread.relay->recordArrivals = true; });
  loopback::Connection client("127.0.0.1", relayThread.port, "127.0.0.1");
  const std::string digits = "690123";
  for (int i = 0; i < 40; ++i) {
    client.sendAll(R"({"type":"BARCODE","data":")" + digits + R"("})");
    if (!client.readAnswer(2s)) throw std::runtime_error("no BARCODE answer");
    // Every barcode is typed to its Enter before the next one comes, so that
    // its first key is not held back behind the one before.
    std::this_thread::sleep_for(TypingQueue::defaultPause * (digits.size() + 2));
  }
  const auto [arrivals, events] = onLoop(relayThread.loop, [&] {
    return std::pair(relayThread.relay->arrivals, relayThread.keyboard->events());
  });
  std::vector<Clock::time_point> presses;
  for (const auto& e : events)
    if (e.direction == RecordingKeyboard::Direction::down) presses.push_back(e.time);
  const std::size_t perBarcode = digits.size() + 1;
  if (arrivals.size() != 40 || presses.size() != 40 * perBarcode)
    throw std::runtime_error("typing: unexpected number of chunks or keys");
  TypingFigures figures;
  for (std::size_t b = 0; b < 40; ++b) {
    figures.firstKey.push_back(micros(presses[b * perBarcode] - arrivals[b]));
    for (std::size_t k = 1; k < perBarcode; ++k) {
      const double gap = micros(presses[b * perBarcode + k] - presses[b * perBarcode + k - 1]);
      figures.pauseError.push_back(std::abs(gap - 20000.0));
    }
  }
  return figures;
}

// ---- 5 and 6: a relay in a child process ----

struct Child {
  pid_t pid = -1;
  int toChild = -1;
  std::uint16_t port = 0;
};

Child startServeChild() {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    execl("/proc/self/exe", "relay_load", "serve", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  child.toChild = in[1];
  char line[32] = {};
  const auto got = read(out[0], line, sizeof line - 1);
  ::close(out[0]);
  if (got <= 0) throw std::runtime_error("the serve child did not start");
  child.port = static_cast<std::uint16_t>(std::atoi(line));
  return child;
}

void stopChild(Child& child) {
  ::close(child.toChild);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(child.pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
  if (waitpid(child.pid, &status, WNOHANG) == 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
  }
}

double residentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int serve() {
  RelayThread relayThread;
  std::printf("%u\n", relayThread.port);
  std::fflush(stdout);
  char buffer[256];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

double loadAverage() {
  std::ifstream file("/proc/loadavg");
  double one = 0;
  file >> one;
  return one;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "serve") return serve();
  if (argc > 1 && std::string(argv[1]) == "roundtrip") {
    std::vector<double> relayRtt, bareRtt;
    const std::string placement = roundTrips(relayRtt, bareRtt);
    const double relay50 = percentile(relayRtt, 0.5), bare50 = percentile(bareRtt, 0.5);
    std::printf("relay p50 %.1f us, bare p50 %.1f us, ratio %.2f (%s)\n", relay50, bare50, relay50 / bare50,
                placement.c_str());
    return 0;
  }
  std::string startupSocket = "not measured", startupFrame = "not measured";
  if (argc == 4 && std::string(argv[1]) == "--startup") startupSocket = argv[2], startupFrame = argv[3];
  loopback::raiseFileLimit();
  try {
    const double loadBefore = loadAverage();
    std::vector<double> relayRtt, bareRtt;
    const std::string placement = roundTrips(relayRtt, bareRtt);

    double perSecond[3];
    {
      RelayThread relayThread(0ns);
      const int counts[3] = {1, 10, 100};
      for (int i = 0; i < 3; ++i) perSecond[i] = answeredPerSecond(relayThread.port, counts[i], 2s, 0);
    }

    const auto typed = typing();

    Child child = startServeChild();
    std::this_thread::sleep_for(500ms);
    const double idleMiB = residentMiB(child.pid);
    double withConnectionsMiB = 0, afterMiB = 0;
    {
      std::vector<loopback::Connection> clients;
      for (int i = 0; i < 1000; ++i) {
        clients.emplace_back("127.0.0.1", child.port, loopback::clientAddress(i));
        clients.back().sendAll(handshake);
      }
      for (auto& c : clients)
        if (!c.readAnswer(5s)) throw std::runtime_error("a connection of the thousand got no answer");
      std::this_thread::sleep_for(300ms);
      withConnectionsMiB = residentMiB(child.pid);
    }
    std::this_thread::sleep_for(1s);
    afterMiB = residentMiB(child.pid);
    const double cpuBefore = cpuSeconds(child.pid);
    std::this_thread::sleep_for(10s);
    const double idleCpu = cpuSeconds(child.pid) - cpuBefore;
    stopChild(child);

    const double relay50 = percentile(relayRtt, 0.5), bare50 = percentile(bareRtt, 0.5);
    std::printf("| %-58s | %-30s | %-22s |\n", "measurement", "result", "target");
    std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(32, '-').c_str(), std::string(24, '-').c_str());
    row("HEARTBEAT round trip, one connection (p50 / p99)", fixed(relay50, 1) + " / " + fixed(percentile(relayRtt, 0.99), 1) + " us");
    row("bare loopback server, same facility (p50 / p99)", fixed(bare50, 1) + " / " + fixed(percentile(bareRtt, 0.99), 1) + " us");
    row("ratio of the p50s (relay / bare)", fixed(relay50 / bare50, 2), "<= 1.5");
    row("answered messages/s, 1 connection", fixed(perSecond[0], 0));
    row("answered messages/s, 10 connections (10 addresses)", fixed(perSecond[1], 0));
    row("answered messages/s, 100 connections (100 addresses)", fixed(perSecond[2], 0));
    row("BARCODE arrival to first key (p50 / p99)", fixed(percentile(typed.firstKey, 0.5), 1) + " / " + fixed(percentile(typed.firstKey, 0.99), 1) + " us", "p99 <= 1000 us");
    row("error of the 20 ms pauses (p50 / p99)", fixed(percentile(typed.pauseError, 0.5), 1) + " / " + fixed(percentile(typed.pauseError, 0.99), 1) + " us", "p99 <= 2000 us");
    row("start-up of the Linux host on Xvfb: to listening socket", startupSocket, "");
    row("start-up of the Linux host on Xvfb: to window mapped", startupFrame, "");
    row("resident memory, idle", fixed(idleMiB, 1) + " MiB");
    row("resident memory, 1000 open connections (1000 addresses)", fixed(withConnectionsMiB, 1) + " MiB");
    row("resident memory, 1 s after they closed", fixed(afterMiB, 1) + " MiB");
    row("CPU used over 10 idle seconds", fixed(idleCpu * 1000.0, 0) + " ms", "~ 0");
    std::fflush(stdout);
    std::fprintf(stderr,
                 "(load average %.2f before, %.2f after; %zu + %zu round trips with %s, %zu first keys, %zu pauses)\n",
                 loadBefore, loadAverage(), relayRtt.size(), bareRtt.size(), placement.c_str(), typed.firstKey.size(),
                 typed.pauseError.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "relay_load: %s\n", e.what());
    return 1;
  }
  return 0;
}
