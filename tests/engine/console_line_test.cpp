// Console lines never hold the writer up, even when nobody reads them (POSIX).

#include "plovren/console_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard error turned into a pipe that the test alone reads, for as long
// as the object lives.
class StderrPipe {
 public:
  StderrPipe() {
    saved_ = dup(STDERR_FILENO);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read_ = ends[0];
    fcntl(read_, F_SETFL, O_NONBLOCK);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
  }
  ~StderrPipe() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(read_);
  }
  std::string drain() {
    std::string all;
    char chunk[4096];
    for (ssize_t got; (got = read(read_, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<std::size_t>(got));
    return all;
  }

 private:
  int saved_ = -1, read_ = -1;
};

TEST(ConsoleLine, APipeNobodyReadsNeverHoldsTheWriterUp) {
  StderrPipe pipe;
  // Far more than any pipe holds: a writer that waited would never finish.
  constexpr int lines = 20000;
  std::promise<int> done;
  auto result = done.get_future();
  std::thread([&done] {
    int dropped = 0;
    for (int i = 0; i < lines; ++i)
      if (!plovren::write_console_line("line " + std::to_string(i) + " " + std::string(60, 'x'))) ++dropped;
    done.set_value(dropped);
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a console write waited";
  const std::string first = pipe.drain();
  // Whole lines, from the first one on, then some dropped.
  ASSERT_TRUE(first.starts_with("line 0 ")) << first.substr(0, 80);
  EXPECT_EQ(first.back(), '\n');
  EXPECT_GT(result.get(), 0);
  // Once the pipe is read again, the next line tells what was lost.
  std::string after;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (after.find("the last line") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    plovren::write_console_line("the last line");
    after += pipe.drain();
  }
  EXPECT_NE(after.find("console line(s) were dropped"), std::string::npos) << after.substr(0, 200);
  EXPECT_NE(after.find("the last line"), std::string::npos);
}

TEST(ConsoleLine, ALongLineIsCutToOneWrite) {
  StderrPipe pipe;
  ASSERT_TRUE(plovren::write_console_line(std::string(5000, 'y')));
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) out += pipe.drain();
  EXPECT_EQ(out, std::string(511, 'y') + "\n");
}

}  // namespace
