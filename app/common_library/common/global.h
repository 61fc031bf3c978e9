#pragma once
// Global: accessors for values the whole application shares. No state of its
// own: each call reads the preference store afresh through SpUtil.

#include <cstdint>
#include <optional>
#include <string>

class Global {
 public:
  Global() = delete;

  // Preference keys; nothing in the application writes them.
  static constexpr const char* kAccessTokenKey = "accessToken";
  static constexpr const char* kShopIdKey = "shopId";

  // The stored shop identifier, or absent. Throws plovren::PreferenceTypeError
  // when the store holds something other than an integer under "shopId".
  static std::optional<std::int64_t> getShopId();
  // The stored access token, or absent. Throws plovren::PreferenceTypeError
  // when the store holds something other than a text under "accessToken".
  // The token is a credential: never log it.
  static std::optional<std::string> getAccessToken();
};
