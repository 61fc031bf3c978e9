#pragma once
// The elements under a pointer, deepest first, each with the window position
// of its top-left corner so that later events can be made local to it.

#include <vector>

#include "plovren_toolkit/ui/element.h"

namespace plovren::ui {

class HitTestResult {
 public:
  struct Entry {
    ElementPtr element;
    Point origin;  // window coordinates of the element's top-left corner
  };
  void add(ElementPtr element, Point origin) { entries_.push_back({std::move(element), origin}); }
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace plovren::ui
