/*
 * Keeps headers as a list in order of insertion, where a name may occur more than once and is
 * compared without regard to ASCII case. Lookups see the first entry of a name, add appends
 * another, and set reduces the name to one.
 */
#include "plovren_toolkit/http_headers.h"

#include <algorithm>

namespace plovren {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<HttpHeaders::Entry>::iterator HttpHeaders::find(std::string_view name) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return same_name(e.name, name); });
}

std::vector<HttpHeaders::Entry>::const_iterator HttpHeaders::find(std::string_view name) const {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return same_name(e.name, name); });
}

// The first match keeps its place and spelling. Setting "accept" to c in Accept: a, X: 1, ACCEPT:
// b leaves Accept: c, X: 1.
void HttpHeaders::set(std::string_view name, std::optional<std::string> value) {
  auto it = find(name);
  if (it == entries_.end()) {
    entries_.push_back(Entry{std::string(name), std::move(value)});
    return;
  }
  it->value = std::move(value);
  // A set replaces every earlier entry of the name, not only the first.
  auto next = std::next(it);
  entries_.erase(std::remove_if(next, entries_.end(), [&](const Entry& e) { return same_name(e.name, name); }),
                 entries_.end());
}

void HttpHeaders::add(std::string_view name, std::string value) {
  entries_.push_back(Entry{std::string(name), std::move(value)});
}

void HttpHeaders::remove(std::string_view name) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return same_name(e.name, name); }),
      entries_.end());
}

bool HttpHeaders::contains(std::string_view name) const { return find(name) != entries_.end(); }

// Gives nullopt both for a missing name and for an entry without a value; contains tells the two
// apart.
std::optional<std::string> HttpHeaders::get(std::string_view name) const {
  auto it = find(name);
  return it == entries_.end() ? std::nullopt : it->value;
}

}  // namespace plovren
