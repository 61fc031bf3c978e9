#pragma once
// Loads one kind of localised texts for a locale. The frame asks its
// delegates in order and, for each kind, uses the first that supports the
// locale.

#include <memory>
#include <typeindex>

#include "plovren/task.h"
#include "plovren_toolkit/ui/locale.h"
#include "plovren_toolkit/ui/texts.h"

namespace plovren::ui {

class LocalizationsDelegate {
 public:
  virtual ~LocalizationsDelegate() = default;
  // The kind of texts this delegate makes (the Texts subclass it loads).
  virtual std::type_index kind() const = 0;
  virtual bool is_supported(const Locale& locale) const = 0;
  virtual Task<std::shared_ptr<const Texts>> load(const Locale& locale) const = 0;
  // Whether a frame given this delegate in place of `old` loads again.
  virtual bool should_reload(const LocalizationsDelegate& old) const = 0;
};

}  // namespace plovren::ui
