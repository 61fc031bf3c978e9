#pragma once
// Readable names of C++ types, for route names and debug traces.

#include <string>
#include <typeinfo>

namespace plovren::ui {

// The type's name without namespaces or template arguments ("HomePage").
std::string type_label(const std::type_info& type);

// "<type label>#<five hex digits of an identity hash>", which tells two
// objects of the same type apart in traces.
std::string short_identity(const void* object, const std::type_info& type);

}  // namespace plovren::ui
