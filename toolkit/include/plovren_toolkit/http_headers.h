#pragma once
// An ordered set of HTTP header entries. Names match without regard to case,
// as HTTP wants; an entry may be present without a value, and such an entry
// is not sent on the wire.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plovren {

class HttpHeaders {
 public:
  struct Entry {
    std::string name;
    std::optional<std::string> value;
  };

  // Sets name to value; an existing entry of that name keeps its place.
  void set(std::string_view name, std::optional<std::string> value);
  // Adds an entry even when one of that name exists (for response headers
  // that repeat, such as Set-Cookie).
  void add(std::string_view name, std::string value);
  void remove(std::string_view name);

  bool contains(std::string_view name) const;
  // The value of the first entry of that name; absent when there is no such
  // entry or it has no value (contains() tells the two apart).
  std::optional<std::string> get(std::string_view name) const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry>::iterator find(std::string_view name);
  std::vector<Entry>::const_iterator find(std::string_view name) const;

  std::vector<Entry> entries_;
};

}  // namespace plovren
