#include "plovren/socket.h"

#include <vector>

#include "asio_loop.h"

namespace plovren {

namespace {

using asio::ip::tcp;

// Asio reports OS failures in the system category, with the OS's own number
// (the WSA code on Windows); anything else has no OS code.
SocketError make_error(const std::string& what, const asio::error_code& ec) {
  const bool from_os = ec.category() == asio::system_category();
  return SocketError(what + ": " + ec.message(), from_os ? ec.value() : 0);
}

tcp::endpoint endpoint_of(const std::string& address, std::uint16_t port) {
  asio::error_code ec;
  auto ip = asio::ip::make_address(address, ec);
  if (ec) throw make_error("invalid address \"" + address + "\"", ec);
  return {ip, port};
}

// Resumes a coroutine from an Asio completion handler with its error code.
struct ConnectAwaiter {
  tcp::socket& socket;
  tcp::endpoint endpoint;
  asio::error_code result;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    socket.async_connect(endpoint, [this, awaiting](const asio::error_code& ec) {
      result = ec;
      awaiting.resume();
    });
  }
  asio::error_code await_resume() const noexcept { return result; }
};

constexpr std::size_t read_buffer_size = 64 * 1024;

class AsioSocket final : public Socket {
 public:
  explicit AsioSocket(tcp::socket socket) : socket_(std::move(socket)) {
    asio::error_code ec;
    auto remote = socket_.remote_endpoint(ec);
    if (!ec) {
      remote_address_ = remote.address().to_string();
      remote_port_ = remote.port();
    }
    auto local = socket_.local_endpoint(ec);
    if (!ec) local_port_ = local.port();
    // Answers are small and latency matters more than packet count.
    socket_.set_option(tcp::no_delay(true), ec);
    // A write first tries to hand its bytes to the OS at once (see write());
    // that must never block the loop.
    socket_.non_blocking(true, ec);
    direct_writes_ = !ec;
  }

  ~AsioSocket() override {
    asio::error_code ec;
    socket_.close(ec);
  }

  const std::string& remote_address() const override { return remote_address_; }
  std::uint16_t remote_port() const override { return remote_port_; }
  std::uint16_t local_port() const override { return local_port_; }

  void listen(DataHandler on_data, ErrorHandler on_error, DoneHandler on_done) override {
    if (destroyed_ || reading_) return;
    on_data_ = std::move(on_data);
    on_error_ = std::move(on_error);
    on_done_ = std::move(on_done);
    reading_ = true;
    buffer_.reset(new std::uint8_t[read_buffer_size]);
    read_next();
  }

  void write(std::span<const std::uint8_t> bytes) override {
    if (destroyed_) throw SocketError("write on a destroyed socket", 0);
    if (write_error_) throw *write_error_;
    if (!writing_ && direct_writes_) {
      // Nothing is in flight, so the bytes go to the OS now, in order, and
      // only what it does not take is queued. A failure is left to the
      // queued write, which meets it again and reports it like any other.
      asio::error_code ec;
      const std::size_t sent = socket_.write_some(asio::buffer(bytes.data(), bytes.size()), ec);
      if (!ec) bytes = bytes.subspan(sent);
      if (bytes.empty()) return;
    }
    queued_.insert(queued_.end(), bytes.begin(), bytes.end());
    pending_ += bytes.size();
    if (!writing_) write_next();
  }

  void destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    // A write in flight may still use its buffer until its handler runs,
    // which lets it go; what was only queued goes now.
    queued_ = {};
    pending_ = 0;
    // A data handler that destroys its own socket is still running; its
    // handlers go when it returns.
    if (!delivering_) release_handlers();
    asio::error_code ec;
    socket_.close(ec);
  }

  bool destroyed() const override { return destroyed_; }
  std::size_t pending_bytes() const override { return pending_; }

  void set_send_buffer(std::size_t bytes) override {
    asio::error_code ec;
    socket_.set_option(asio::socket_base::send_buffer_size(static_cast<int>(bytes)), ec);
  }

 private:
  void read_next() {
    socket_.async_read_some(asio::buffer(buffer_.get(), read_buffer_size),
                            [self = shared(), this](const asio::error_code& ec, std::size_t n) {
                              if (destroyed_) return;
                              if (ec) {
                                reading_ = false;
                                if (ec == asio::error::eof) {
                                  if (auto done = on_done_) done();
                                } else if (auto handler = on_error_) {
                                  handler(make_error("read failed", ec));
                                }
                                return;
                              }
                              if (on_data_) {
                                delivering_ = true;
                                on_data_(std::span<const std::uint8_t>(buffer_.get(), n));
                                delivering_ = false;
                              }
                              if (destroyed_) {
                                release_handlers();
                                return;
                              }
                              read_next();
                            });
  }

  // Everything queued so far goes out in one write; what is written in the
  // meantime collects behind it. So the memory a connection holds is about
  // the bytes it has pending, however small each write was.
  void write_next() {
    writing_ = true;
    sending_.swap(queued_);
    asio::async_write(socket_, asio::buffer(sending_),
                      [self = shared(), this](const asio::error_code& ec, std::size_t) {
                        writing_ = false;
                        const auto sent = sending_.size();
                        release(sending_);
                        if (destroyed_) return;
                        if (ec) {
                          write_error_ = make_error("write failed", ec);
                          queued_ = {};
                          pending_ = 0;
                          if (auto handler = on_error_) handler(*write_error_);
                          return;
                        }
                        pending_ -= sent;
                        if (!queued_.empty()) write_next();
                      });
  }

  // Empties a buffer; one that grew large gives its memory back, a small one
  // keeps it for the next write.
  static void release(std::vector<std::uint8_t>& buffer) {
    constexpr std::size_t kept_capacity = 4096;
    if (buffer.capacity() > kept_capacity)
      buffer = {};
    else
      buffer.clear();
  }

  void release_handlers() {
    on_data_ = nullptr;
    on_error_ = nullptr;
    on_done_ = nullptr;
  }

  std::shared_ptr<AsioSocket> shared() { return std::static_pointer_cast<AsioSocket>(shared_from_this()); }

  tcp::socket socket_;
  std::string remote_address_;
  std::uint16_t remote_port_ = 0;
  std::uint16_t local_port_ = 0;
  DataHandler on_data_;
  ErrorHandler on_error_;
  DoneHandler on_done_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::vector<std::uint8_t> queued_;   // written, waiting for the write in flight
  std::vector<std::uint8_t> sending_;  // the write in flight
  std::size_t pending_ = 0;
  std::optional<SocketError> write_error_;
  bool reading_ = false;
  bool writing_ = false;
  bool destroyed_ = false;
  bool delivering_ = false;     // on_data_ is running
  bool direct_writes_ = false;  // the socket is non-blocking for write()
};

class AsioServerSocket final : public ServerSocket {
 public:
  AsioServerSocket(tcp::acceptor acceptor, std::string address)
      : acceptor_(std::move(acceptor)), address_(std::move(address)) {
    asio::error_code ec;
    port_ = acceptor_.local_endpoint(ec).port();
  }
  ~AsioServerSocket() override {
    asio::error_code ec;
    acceptor_.close(ec);
  }

  std::uint16_t port() const override { return port_; }
  const std::string& address() const override { return address_; }

  void listen(ConnectionHandler on_connection) override {
    if (closed_ || on_connection_) return;
    on_connection_ = std::move(on_connection);
    accept_next();
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    on_connection_ = nullptr;
    retry_.cancel();
    asio::error_code ec;
    acceptor_.close(ec);
  }

  bool closed() const override { return closed_; }

 private:
  void accept_next() {
    acceptor_.async_accept([self = shared(), this](const asio::error_code& ec, tcp::socket socket) {
      if (closed_) return;
      if (ec) {
        // Out of descriptors or a connection reset before it was taken: try
        // again shortly instead of spinning or giving up on the listener.
        retry_ = EventLoop::current().call_later(std::chrono::milliseconds(50), [self, this] {
          if (!closed_) accept_next();
        });
        return;
      }
      auto connection = std::make_shared<AsioSocket>(std::move(socket));
      if (auto handler = on_connection_) handler(std::move(connection));
      if (!closed_) accept_next();
    });
  }

  std::shared_ptr<AsioServerSocket> shared() { return std::static_pointer_cast<AsioServerSocket>(shared_from_this()); }

  tcp::acceptor acceptor_;
  std::string address_;
  std::uint16_t port_ = 0;
  ConnectionHandler on_connection_;
  TimerHandle retry_;
  bool closed_ = false;
};

}  // namespace

int address_in_use_code() {
#ifdef _WIN32
  return 10048;  // WSAEADDRINUSE
#else
  return EADDRINUSE;
#endif
}

Task<std::shared_ptr<ServerSocket>> ServerSocket::bind(std::string address, std::uint16_t port) {
  auto& context = io_context(EventLoop::current());
  std::optional<SocketError> failure;
  std::shared_ptr<ServerSocket> server;
  try {
    auto endpoint = endpoint_of(address, port);
    tcp::acceptor acceptor(context);
    asio::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (ec) throw make_error("cannot open socket", ec);
#ifndef _WIN32
    // POSIX refuses to bind while old connections linger in TIME_WAIT; this is
    // the usual default there and still refuses a second live listener. On
    // Windows the same option would let another program share the port.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor.bind(endpoint, ec);
    if (ec) throw make_error("cannot bind " + address + ":" + std::to_string(port), ec);
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw make_error("cannot listen on " + address + ":" + std::to_string(port), ec);
    server = std::make_shared<AsioServerSocket>(std::move(acceptor), address);
  } catch (const SocketError& e) {
    failure = e;
  }
  // The outcome always arrives in a later turn, as a bind is an asynchronous
  // request for the caller.
  co_await next_turn();
  if (failure) throw *failure;
  co_return server;
}

Task<std::shared_ptr<Socket>> Socket::connect(std::string address, std::uint16_t port, std::string local_address) {
  auto& context = io_context(EventLoop::current());
  auto endpoint = endpoint_of(address, port);
  tcp::socket socket(context);
  asio::error_code ec;
  socket.open(endpoint.protocol(), ec);
  if (ec) throw make_error("cannot open socket", ec);
  if (!local_address.empty()) {
    socket.bind(endpoint_of(local_address, 0), ec);
    if (ec) throw make_error("cannot bind " + local_address, ec);
  }
  ec = co_await ConnectAwaiter{socket, endpoint, {}};
  if (ec) throw make_error("cannot connect to " + address + ":" + std::to_string(port), ec);
  co_return std::make_shared<AsioSocket>(std::move(socket));
}

}  // namespace plovren
