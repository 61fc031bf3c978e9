/*
 * Turns the channel's JSON into a WindowOptions value without touching a window.
 * parse_window_options looks up each key it knows through find, which screens presence and type,
 * and passes sizes on to parse_size for shape and range. The first fault throws, so a caller gets
 * a complete option set or none.
 */
#include "window_options.h"

#include <cmath>

namespace plovren_plugins::window_manager {

namespace {

// Far beyond any screen, but small enough that a conversion to physical
// pixels cannot overflow an int.
constexpr double kLargestLength = 100000;

LogicalSize parse_size(const nlohmann::json& json, const char* key) {
  auto bad = [key] { return std::invalid_argument(std::string(key) + " must be {width, height} with lengths > 0"); };
  if (!json.is_object() || !json.contains("width") || !json.contains("height")) throw bad();
  const auto& w = json["width"];
  const auto& h = json["height"];
  if (!w.is_number() || !h.is_number()) throw bad();
  LogicalSize size{w.get<double>(), h.get<double>()};
  // NaN compares false against both limits, so only isfinite stops it. A length of 100000 still
  // passes; 0 does not.
  for (double length : {size.width, size.height})
    if (!std::isfinite(length) || length <= 0 || length > kLargestLength) throw bad();
  return size;
}

// Returns null for an absent key and for an explicit JSON null alike. The pointer refers into
// json, so it must not outlive it.
template <class T>
const nlohmann::json* find(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  bool fits = false;
  if constexpr (std::is_same_v<T, bool>) fits = it->is_boolean();
  if constexpr (std::is_same_v<T, std::string>) fits = it->is_string();
  // Any type passes here because parse_size checks the shape itself.
  if constexpr (std::is_same_v<T, nlohmann::json>) fits = true;
  if (!fits) throw std::invalid_argument(std::string(key) + " has the wrong type");
  return &*it;
}

}  // namespace

WindowOptions parse_window_options(const nlohmann::json& json) {
  WindowOptions options;
  if (json.is_null()) return options;
  if (!json.is_object()) throw std::invalid_argument("options must be an object");
  if (auto* v = find<nlohmann::json>(json, "size")) options.size = parse_size(*v, "size");
  if (auto* v = find<bool>(json, "center")) options.center = v->get<bool>();
  if (auto* v = find<nlohmann::json>(json, "minimumSize")) options.minimum_size = parse_size(*v, "minimumSize");
  if (auto* v = find<nlohmann::json>(json, "maximumSize")) options.maximum_size = parse_size(*v, "maximumSize");
  // Unlike center, an explicit false stays distinct from an absent key.
  if (auto* v = find<bool>(json, "skipTaskbar")) options.skip_taskbar = v->get<bool>();
  if (auto* v = find<std::string>(json, "title")) options.title = v->get<std::string>();
  if (auto* v = find<std::string>(json, "titleBarStyle")) {
    auto style = v->get<std::string>();
    if (style == "normal")
      options.title_bar_style = TitleBarStyle::normal;
    else if (style == "hidden")
      options.title_bar_style = TitleBarStyle::hidden;
    else
      throw std::invalid_argument("titleBarStyle must be \"normal\" or \"hidden\"");
  }
  // Either axis alone is enough to reject: minimum 800x600 with maximum 1000x500 fails on height.
  // Equal limits pass.
  if (options.minimum_size && options.maximum_size &&
      (options.minimum_size->width > options.maximum_size->width ||
       options.minimum_size->height > options.maximum_size->height))
    throw std::invalid_argument("minimumSize is larger than maximumSize");
  return options;
}

}  // namespace plovren_plugins::window_manager
