#include "relay/bad_input_report.h"

#include <plovren/console_line.h>

BadInputReport::~BadInputReport() { tellUntold(); }

void BadInputReport::report(std::string_view line, Clock::time_point now) {
  if (any_ && now - lastWritten_ < interval_) {
    ++untold_;
    return;
  }
  tellUntold();
  plovren::write_console_line(line);
  any_ = true;
  lastWritten_ = now;
}

void BadInputReport::tellUntold() {
  if (untold_ == 0) return;
  plovren::write_console_line("relay: " + std::to_string(untold_) + " more bad input(s) from " + peer_ +
                              " were not reported one by one");
  untold_ = 0;
}
