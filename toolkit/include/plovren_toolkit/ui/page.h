#pragma once
// A page object: the immutable description of a screen. Mounting it makes its
// state object, which holds everything that changes and lives as long as the
// page stays in the UI tree.

#include <memory>
#include <string>

namespace plovren::ui {

class PageState;

class Page {
 public:
  virtual ~Page() = default;
  virtual std::unique_ptr<PageState> create_state() const = 0;
  // The page type's name ("HomePage"); routes are named "/" + this.
  std::string type_name() const;
};

}  // namespace plovren::ui
