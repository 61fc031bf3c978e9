#pragma once
// A language with an optional country (or region) part, e.g. zh, en_US.

#include <string>

namespace plovren::ui {

struct Locale {
  std::string language;
  std::string country;
  std::string to_string() const { return country.empty() ? language : language + "_" + country; }
  friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace plovren::ui
