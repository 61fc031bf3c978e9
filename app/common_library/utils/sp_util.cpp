#include "common_library/utils/sp_util.h"

SpUtil& SpUtil::instance() {
  // Deliberately leaked: the instance must outlive every page and service
  // that may still read a preference while the process ends.
  static SpUtil* spUtils = new SpUtil();
  return *spUtils;
}

plovren::Task<std::shared_ptr<plovren::Preferences>> SpUtil::init() {
  auto store = co_await plovren::Preferences::instance();
  spf_ = store;
  co_return store;
}

std::optional<std::string> SpUtil::getString(std::string_view key) const {
  if (!spf_) return std::nullopt;
  return spf_->get_string(key);
}

std::optional<std::int64_t> SpUtil::getInt(std::string_view key) const {
  if (!spf_) return std::nullopt;
  return spf_->get_int(key);
}
