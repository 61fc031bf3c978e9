// relay_console: runs the relay without any UI.
//
//   relay_console [--keys print|system]
//
// Looks up this PC's address through the address-lookup plugin, listens on
// it at port 22222, follows it when the network comes, changes or goes (see
// RelayService) and types barcodes through the chosen keyboard: "system"
// (the default) is the platform's real injector, "print" writes one line per
// key event to standard output instead (see printing_keyboard.h). State
// changes and notices are printed as lines starting with "relay:" and
// "notice:". End of standard input, Ctrl+C or SIGTERM stops the relay and
// exits 0: it stops listening and drops every connection at once, finishes
// the barcode being typed with its Enter and types the ones already
// answered SUCCESS for up to 3 s; any it had to drop are reported on
// standard error.
//
// The threads are those of the product: this thread is the platform thread
// (plugin handlers), the relay runs on a UI thread with its own event loop;
// one more watches for the stop (stop_watcher.h).

#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include <plovren/messenger.h>
#include <plovren/platform_runner.h>
#include <plovren/plugin_registry.h>
#include <plovren/ui_thread.h>

#include "plugin_entries.h"
#include "service/printing_keyboard.h"
#include "relay/relay_service.h"
#include "stop_watcher.h"

namespace {

void printLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

int usage() {
  std::fprintf(stderr, "usage: relay_console [--keys print|system]\n");
  return 2;
}

// "relay: …" whenever what the screen would show has changed.
class StatePrinter {
 public:
  void operator()(const RelayService& relay) {
    std::string line;
    if (relay.running())
      line = "relay: running on " + relay.ipAddress().value_or("") + ":" + std::to_string(relay.port);
    else if (relay.ipAddress() && !relay.ipAddress()->empty())
      line = "relay: stopped, address " + *relay.ipAddress();
    else
      line = "relay: stopped, no address";
    if (line == last_) return;
    last_ = line;
    printLine(line);
  }

 private:
  std::string last_;
};

}  // namespace

int main(int argc, char** argv) {
  bool printKeys = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    if (arg == "--keys" && i + 1 < argc)
      value = argv[++i];
    else if (arg.rfind("--keys=", 0) == 0)
      value = arg.substr(7);
    else
      return usage();
    if (value == "print")
      printKeys = true;
    else if (value != "system")
      return usage();
  }

#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);  // the notices are Chinese
#endif

  plovren::QueuePlatformRunner platform;
  // Before any other thread (see StopWatcher), and after the runner, which
  // must outlive it: a stop may be asked for at any time, even before run(),
  // so it is posted rather than done at once.
  std::optional<StopWatcher> watcher;
  try {
    watcher.emplace([&platform] { platform.post([&platform] { platform.stop(); }); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "relay_console: cannot watch for the stop: %s\n", e.what());
    return 1;
  }

  std::shared_ptr<KeyboardManager> keyboard;
  if (printKeys) {
    keyboard = std::make_shared<PrintingKeyboard>(stdout);
  } else {
    try {
      keyboard = KeyboardManager::createSystem();
    } catch (const KeyboardUnavailable& e) {
      std::fprintf(stderr, "relay_console: %s (--keys print types nothing and shows the keys)\n", e.what());
      return 1;
    }
  }

  plovren::UiThread ui;
  plovren::Messenger messenger(ui.loop(), platform);
  plovren::PluginRegistry registry(messenger);
  AddressLookupPluginRegisterWithRegistrar(registry.registrar("address_lookup"));

  std::unique_ptr<RelayService> relay;  // created, used and destroyed on the UI thread
  StatePrinter printState;
  ui.loop().post([&] {
    relay = std::make_unique<RelayService>(
        messenger, keyboard, [](const std::string& text) { printLine("notice: " + text); },
        [&] { printState(*relay); });
    relay->init().detach();
  });

  platform.run();

  // The relay is stopped on its own thread before the loop ends; its
  // destructor finishes the typing there.
  std::promise<void> stopped;
  ui.loop().post([&] {
    relay.reset();
    stopped.set_value();
  });
  stopped.get_future().wait();
  ui.stop();
  // No stop request reaches the runner from here on.
  watcher.reset();
  printLine("relay: exited");
  return 0;
}
