#pragma once
// SpUtil: the application's read access to the preference store.
//
// One process-wide instance, SpUtil::instance() (what the rest of the code
// calls "SpUtil()"): created on first use and never released. init() opens
// the store once; until it has completed, and after a failed init(), every
// read is absent. Reads never convert: a value of another type than asked
// for throws plovren::PreferenceTypeError to the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plovren/task.h"
#include "plovren_toolkit/preferences.h"

class SpUtil {
 public:
  // The shared instance (spUtils).
  static SpUtil& instance();

  SpUtil(const SpUtil&) = delete;
  SpUtil& operator=(const SpUtil&) = delete;

  // Opens and loads the store, keeps it in spf and completes with it. Fails
  // with the store's error (plovren::PreferenceLoadError), leaving spf as it
  // was; a later init() tries again. A second init() gets the same store.
  plovren::Task<std::shared_ptr<plovren::Preferences>> init();

  std::optional<std::string> getString(std::string_view key) const;
  std::optional<std::int64_t> getInt(std::string_view key) const;

  // The store handle, or null before a successful init().
  const std::shared_ptr<plovren::Preferences>& spf() const { return spf_; }

  // Tests only: forget the store, as if init() had never run.
  void resetForTesting() { spf_.reset(); }

 private:
  SpUtil() = default;

  std::shared_ptr<plovren::Preferences> spf_;
};
