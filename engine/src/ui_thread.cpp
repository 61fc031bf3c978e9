/*
 * Runs an event loop on its own thread until stop ends and joins it.
 */
#include "plovren/ui_thread.h"

namespace plovren {

UiThread::UiThread() : thread_([this] { loop_.run(); }) {}

UiThread::~UiThread() { stop(); }

void UiThread::stop() {
  if (!thread_.joinable()) return;
  loop_.stop();
  thread_.join();
}

}  // namespace plovren
