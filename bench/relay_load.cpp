// relay_load: the relay measured from the outside, over loopback only.
//
//   relay_load [--startup SOCKET FRAME]
//                         runs every measurement and prints one table; the
//                         start-up figures of the host (measured by
//                         scripts/bench, in ms) go into the same table
//   relay_load roundtrip  only the round-trip rows (for repeated runs)
//   relay_load cost       only the CPU-per-message comparison (see below)
//   relay_load serve [bare]
//                         runs a relay (recording keyboard, free port on
//                         127.0.0.1), or with `bare` the facility's bare
//                         server, prints its port and runs until stdin ends;
//                         the table measures memory and idle CPU on this child
//   relay_load load PORT CONNECTIONS MESSAGES
//                         drives a server on 127.0.0.1:PORT with HEARTBEATs
//                         until MESSAGES answers came (at most 120 s); for
//                         running a server under a profiler
//
// The CPU-per-message comparison runs the relay, the facility's bare server
// and bench/epoll_server (raw epoll, answers by substring match) as child
// processes pinned to one CPU, with the client pinned to another; rounds of
// 100 ping-pong connections alternate between the three, and each round's
// user and system CPU of the server comes from /proc/PID/stat.
//
// The relay under test is the product's RelayService on an EventLoop thread
// of its own; the clients are plain blocking sockets (loopback_client.h), so
// nothing of the relay's own machinery is on the client side.

#include <pthread.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <libgen.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <plovren/event_loop.h>
#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/socket.h>

#include "loopback_connection.h"
#include "relay_thread.h"
#include "relay/relay_service.h"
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
        }(this, &bound)
                                                                              .detach();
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

// The CPUs this process may run on, in order, as they were at its first
// call (the calling thread's set, which pinning narrows later).
std::vector<int> allowedCpus() {
  static const std::vector<int> cpus = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> found;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) found.push_back(cpu);
    return found;
  }();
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
std::string pinClientAndServers(std::initializer_list<plovren::EventLoop*> serverLoops) {
  const auto cpus = allowedCpus();
  if (cpus.size() < 2) return "threads not pinned (one CPU)";
  const int client = cpus[0], server = cpus[1];
  bool pinned = pinCurrentThread(client);
  for (auto* loop : serverLoops) pinned = onLoop(*loop, [&] { return pinCurrentThread(server); }) && pinned;
  if (!pinned) return "threads not pinned (refused)";
  return "client on CPU " + std::to_string(client) + ", servers on CPU " + std::to_string(server);
}

// Lets the calling thread run on every CPU again.
void unpinCurrentThread() {
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int cpu : allowedCpus()) CPU_SET(cpu, &all);
  pthread_setaffinity_np(pthread_self(), sizeof all, &all);
}

std::string roundTrips(std::vector<double>& relay, std::vector<double>& bare) {
  RelayThread relayThread(0ns);
  BareServerThread bareThread;
  const std::string placement = pinClientAndServers({&relayThread.loop, &bareThread.loop});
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
  unpinCurrentThread();
  return placement;
}

// ---- 2. throughput ----

// Connections from distinct client addresses, each with one HEARTBEAT
// outstanding at a time (so TCP never joins two messages into one read); one
// client thread drives all of them.
class LoadClients {
 public:
  LoadClients(std::uint16_t port, int connections, int firstAddress) {
    for (int i = 0; i < connections; ++i) {
      clients_.emplace_back("127.0.0.1", port, loopback::clientAddress(firstAddress + i));
      clients_.back().sendAll(handshake);
      if (!clients_.back().readAnswer(2s)) throw std::runtime_error("no HANDSHAKE answer");
    }
    for (auto& c : clients_) polls_.push_back({c.fd(), POLLIN, 0});
  }

  // Answers that came until the duration was over or `most` had come; every
  // connection is quiet again when this returns, so rounds do not overlap.
  long run(Clock::duration duration, long most = std::numeric_limits<long>::max()) {
    long answered = 0, outstanding = 0;
    const auto end = Clock::now() + duration;
    for (auto& c : clients_) c.sendAll(heartbeat), ++outstanding;
    std::vector<std::string> partial(clients_.size());
    // The last answers are collected for at most two more seconds.
    const auto drainEnd = end + 2s;
    while (outstanding > 0 && Clock::now() < drainEnd) {
      const bool more = Clock::now() < end && answered + outstanding < most;
      if (::poll(polls_.data(), polls_.size(), 100) <= 0) continue;
      for (std::size_t i = 0; i < polls_.size(); ++i) {
        if (!(polls_[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[512];
        const auto got = ::recv(polls_[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got <= 0) throw std::runtime_error("the server closed a connection under load");
        partial[i].append(chunk, static_cast<std::size_t>(got));
        std::size_t at;
        while ((at = partial[i].find('}')) != std::string::npos) {
          partial[i].erase(0, at + 1);
          ++answered, --outstanding;
          if (more) clients_[i].sendAll(heartbeat), ++outstanding;
        }
      }
    }
    if (outstanding > 0) throw std::runtime_error("answers missing after a load round");
    return answered;
  }

 private:
  std::vector<loopback::Connection> clients_;
  std::vector<pollfd> polls_;
};

double answeredPerSecond(std::uint16_t port, int connections, std::chrono::milliseconds duration, int firstAddress) {
  LoadClients clients(port, connections, firstAddress);
  const auto start = Clock::now();
  const long answered = clients.run(duration);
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
  onLoop(relayThread.loop, [&] { relayThread.recordArrivals = true; });
  loopback::Connection client("127.0.0.1", relayThread.port, "127.0.0.1");
  const std::string digits = "690123";
  for (int i = 0; i < 40; ++i) {
    client.sendAll(R"({"type":"BARCODE","data":")" + digits + R"("})");
    if (!client.readAnswer(2s)) throw std::runtime_error("no BARCODE answer");
    // Every barcode is typed to its Enter before the next one comes, so that
    // its first key is not held back behind the one before.
    std::this_thread::sleep_for(TypingQueue::defaultPause * (digits.size() + 2));
  }
  const auto [arrivals, events] =
      onLoop(relayThread.loop, [&] { return std::pair(relayThread.arrivals, relayThread.keyboard->events()); });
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

// ---- servers in child processes ----

struct Child {
  pid_t pid = -1;
  int toChild = -1;
  std::uint16_t port = 0;
};

// This program's folder, where the other benchmark executables are built.
std::string ownFolder() {
  char path[PATH_MAX] = {};
  if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0) throw std::runtime_error("readlink /proc/self/exe");
  return dirname(path);
}

// Starts a server that prints its port on stdout and runs until its stdin
// ends; with cpu >= 0 it (and every thread it makes) runs on that CPU only.
Child startChild(const std::vector<std::string>& command, int cpu = -1) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    dup2(in[0], 0);
    dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  child.toChild = in[1];
  char line[32] = {};
  const auto got = read(out[0], line, sizeof line - 1);
  ::close(out[0]);
  if (got <= 0) throw std::runtime_error(command[0] + " did not start");
  child.port = static_cast<std::uint16_t>(std::atoi(line));
  return child;
}

Child startServeChild() { return startChild({"/proc/self/exe", "serve"}); }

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

// The user and system CPU a process has used (utime and stime of
// /proc/PID/stat, every thread included), in seconds.
struct CpuTimes {
  double user = 0, system = 0;
  double total() const { return user + system; }
  CpuTimes operator-(const CpuTimes& o) const { return {user - o.user, system - o.system}; }
};

CpuTimes cpuTimes(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  const auto tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  return {static_cast<double>(utime) / tick, static_cast<double>(stime) / tick};
}

double cpuSeconds(pid_t pid) { return cpuTimes(pid).total(); }

// ---- CPU per message against a bare epoll server ----

struct CostFigures {
  std::string name;
  std::vector<double> user, system, total, perSecond;  // µs per message, and answers/s; one per round
};

struct CostComparison {
  std::vector<CostFigures> servers;  // relay, facility's bare server, epoll server
  std::string placement;
  int rounds = 0;
  double median(const std::vector<double>& v) const { return percentile(v, 0.5); }
};

// Rounds of `connections` ping-pong connections against each server in turn
// (relay, bare, epoll, relay, …), so that all three see the same machine.
CostComparison compareCost(int rounds, int connections, Clock::duration roundLength) {
  const auto cpus = allowedCpus();
  const int clientCpu = cpus.size() >= 2 ? cpus[0] : -1;
  const int serverCpu = cpus.size() >= 2 ? cpus[1] : -1;
  CostComparison result;
  result.rounds = rounds;
  result.placement = clientCpu >= 0 && pinCurrentThread(clientCpu) ? "client on CPU " + std::to_string(clientCpu) +
                                                                         ", servers on CPU " + std::to_string(serverCpu)
                                                                   : "not pinned";
  const std::string folder = ownFolder();
  std::vector<Child> children = {startChild({"/proc/self/exe", "serve"}, serverCpu),
                                 startChild({"/proc/self/exe", "serve", "bare"}, serverCpu),
                                 startChild({folder + "/epoll_server"}, serverCpu)};
  for (const char* name : {"relay", "bare (same facility)", "epoll"})
    result.servers.push_back(CostFigures{name, {}, {}, {}, {}});
  try {
    std::vector<std::unique_ptr<LoadClients>> clients;
    for (const auto& child : children) clients.push_back(std::make_unique<LoadClients>(child.port, connections, 0));
    for (auto& c : clients) c->run(300ms);  // warm up
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t s = 0; s < children.size(); ++s) {
        const auto cpuBefore = cpuTimes(children[s].pid);
        const auto start = Clock::now();
        const long answered = clients[s]->run(roundLength, 2'000'000);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto used = cpuTimes(children[s].pid) - cpuBefore;
        const double n = static_cast<double>(answered);
        auto& figures = result.servers[s];
        figures.user.push_back(used.user * 1e6 / n);
        figures.system.push_back(used.system * 1e6 / n);
        figures.total.push_back(used.total() * 1e6 / n);
        figures.perSecond.push_back(n / seconds);
      }
    }
  } catch (...) {
    for (auto& child : children) stopChild(child);
    throw;
  }
  for (auto& child : children) stopChild(child);
  unpinCurrentThread();
  return result;
}

void printCost(const CostComparison& cost) {
  std::printf("| %-22s | %-11s | %-11s | %-12s | %-10s |\n", "server (medians)", "user us/msg", "sys us/msg",
              "total us/msg", "answers/s");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(13, '-').c_str(),
              std::string(13, '-').c_str(), std::string(14, '-').c_str(), std::string(12, '-').c_str());
  for (const auto& s : cost.servers)
    std::printf("| %-22s | %-11s | %-11s | %-12s | %-10s |\n", s.name.c_str(), fixed(cost.median(s.user), 2).c_str(),
                fixed(cost.median(s.system), 2).c_str(), fixed(cost.median(s.total), 2).c_str(),
                fixed(cost.median(s.perSecond), 0).c_str());
  const auto& relay = cost.servers[0];
  const auto& epoll = cost.servers[2];
  const double epollTotal = cost.median(epoll.total);
  std::printf("relay / epoll: user %.2fx of epoll's whole CPU per message, total %.2fx, answers/s %.2fx\n",
              cost.median(relay.user) / epollTotal, cost.median(relay.total) / epollTotal,
              cost.median(relay.perSecond) / cost.median(epoll.perSecond));
  std::printf("(%d interleaved rounds of 100 connections from 100 addresses, %s)\n", cost.rounds,
              cost.placement.c_str());
}

// Drives a server (under a profiler, say) until `messages` answers came.
int load(std::uint16_t port, int connections, long messages) {
  loopback::raiseFileLimit();
  LoadClients clients(port, connections, 0);
  const auto start = Clock::now();
  const long answered = clients.run(120s, messages);
  std::printf("%ld answers in %.2f s\n", answered, std::chrono::duration<double>(Clock::now() - start).count());
  return answered >= messages ? 0 : 1;
}

int serve(bool bare) {
  std::unique_ptr<RelayThread> relayThread;
  std::unique_ptr<BareServerThread> bareThread;
  if (bare)
    bareThread = std::make_unique<BareServerThread>();
  else
    relayThread = std::make_unique<RelayThread>();
  std::printf("%u\n", bare ? bareThread->port : relayThread->port);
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
  if (argc > 1 && std::string(argv[1]) == "serve") return serve(argc > 2 && std::string(argv[2]) == "bare");
  if (argc == 5 && std::string(argv[1]) == "load")
    return load(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]), std::atol(argv[4]));
  if (argc > 1 && std::string(argv[1]) == "cost") {
    loopback::raiseFileLimit();
    printCost(compareCost(5, 100, 2s));
    return 0;
  }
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
      // Pinned like the round trip: unpinned, client and relay may share a
      // CPU and one connection's figure reads about twice what it is.
      RelayThread relayThread(0ns);
      pinClientAndServers({&relayThread.loop});
      const int counts[3] = {1, 10, 100};
      for (int i = 0; i < 3; ++i) perSecond[i] = answeredPerSecond(relayThread.port, counts[i], 2s, 0);
      unpinCurrentThread();
    }
    const auto cost = compareCost(5, 100, 2s);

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
    std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(32, '-').c_str(),
                std::string(24, '-').c_str());
    row("HEARTBEAT round trip, one connection (p50 / p99)",
        fixed(relay50, 1) + " / " + fixed(percentile(relayRtt, 0.99), 1) + " us");
    row("bare loopback server, same facility (p50 / p99)",
        fixed(bare50, 1) + " / " + fixed(percentile(bareRtt, 0.99), 1) + " us");
    row("ratio of the p50s (relay / bare)", fixed(relay50 / bare50, 2), "<= 1.5");
    row("answered messages/s, 1 connection", fixed(perSecond[0], 0));
    row("answered messages/s, 10 connections (10 addresses)", fixed(perSecond[1], 0));
    row("answered messages/s, 100 connections (100 addresses)", fixed(perSecond[2], 0));
    row("BARCODE arrival to first key (p50 / p99)",
        fixed(percentile(typed.firstKey, 0.5), 1) + " / " + fixed(percentile(typed.firstKey, 0.99), 1) + " us",
        "p99 <= 1000 us");
    row("error of the 20 ms pauses (p50 / p99)",
        fixed(percentile(typed.pauseError, 0.5), 1) + " / " + fixed(percentile(typed.pauseError, 0.99), 1) + " us",
        "p99 <= 2000 us");
    row("start-up of the Linux host on Xvfb: to listening socket", startupSocket, "");
    row("start-up of the Linux host on Xvfb: to window mapped", startupFrame, "");
    row("resident memory, idle", fixed(idleMiB, 1) + " MiB");
    row("resident memory, 1000 open connections (1000 addresses)", fixed(withConnectionsMiB, 1) + " MiB");
    row("resident memory, 1 s after they closed", fixed(afterMiB, 1) + " MiB");
    row("CPU used over 10 idle seconds", fixed(idleCpu * 1000.0, 0) + " ms", "~ 0");
    std::printf("\nCPU per message of each server process (user and system time from /proc/PID/stat):\n\n");
    printCost(cost);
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
