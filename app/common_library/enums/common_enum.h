#pragma once
// Enumerations shared across the application.

#include <string>
#include <string_view>

// The deployment the application talks to. Shipped builds run in production.
enum class Environment { development, production };

inline std::string_view environmentName(Environment environment) {
  switch (environment) {
    case Environment::development:
      return "development";
    case Environment::production:
      return "production";
  }
  return "unknown";
}

// The text form used in diagnostics: "Environment.production".
inline std::string toString(Environment environment) {
  return "Environment." + std::string(environmentName(environment));
}
