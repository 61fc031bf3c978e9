/*
 * Limits console lines about bad input: a suppressed call only raises untold_ and leaves
 * lastWritten_ alone, so constant junk still gets a line through once interval_ has passed.
 */
#include "relay/bad_input_report.h"

#include <plovren/console_line.h>

void BadInputReport::report(std::string_view line, Clock::time_point now) {
  if (any_ && now - lastWritten_ < interval_) {
    ++untold_;
    return;
  }
  if (untold_ != 0)
    plovren::write_console_line("relay: " + std::to_string(untold_) + " more bad input(s) from " + peer_ +
                                " were not reported one by one");
  untold_ = 0;
  plovren::write_console_line(line);
  any_ = true;
  lastWritten_ = now;
}
