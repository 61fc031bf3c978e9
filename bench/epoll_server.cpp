// epoll_server: the least a server can do for the relay's traffic, as the
// reference that the relay's cost per message is measured against.
//
// One thread, one epoll set, non-blocking sockets, raw system calls. Every
// read is taken as one message and answered by substring match with the
// relay's answer for it; nothing is parsed, nothing is queued (an answer the
// kernel does not take at once is dropped), nothing is allocated per message.
// It listens on 127.0.0.1 at a free port (or argv[1]), prints the port and
// runs until its standard input ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string_view answerFor(std::string_view message) {
  if (message.find("HEARTBEAT") != std::string_view::npos) return R"({"code":0,"data":"OK"})";
  if (message.find("HANDSHAKE") != std::string_view::npos) return R"({"code":0,"data":"HELLO"})";
  if (message.find("BARCODE") != std::string_view::npos) return R"({"code":0,"data":"SUCCESS"})";
  return R"({"code":102,"data":"data error"})";
}

int fail(const char* what) {
  std::perror(what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return fail("socket");
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
  if (::listen(listener, SOMAXCONN) != 0) return fail("listen");
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("%u\n", ntohs(address.sin_port));
  std::fflush(stdout);

  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  if (poller < 0) return fail("epoll_create1");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener;
  ::epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);
  event.data.fd = STDIN_FILENO;
  ::epoll_ctl(poller, EPOLL_CTL_ADD, STDIN_FILENO, &event);

  epoll_event ready[256];
  char buffer[64 * 1024];
  for (;;) {
    const int count = ::epoll_wait(poller, ready, 256, -1);
    if (count < 0) continue;  // EINTR
    for (int i = 0; i < count; ++i) {
      const int fd = ready[i].data.fd;
      if (fd == STDIN_FILENO) {
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;
      } else if (fd == listener) {
        int connection;
        while ((connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
          ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          event.data.fd = connection;
          ::epoll_ctl(poller, EPOLL_CTL_ADD, connection, &event);
        }
      } else {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) {
          ::close(fd);  // also leaves the epoll set
          continue;
        }
        const auto answer = answerFor(std::string_view(buffer, static_cast<std::size_t>(got)));
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    }
  }
}
