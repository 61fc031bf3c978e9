/*
 * Names a page after its most derived class, without namespace or template arguments.
 */
#include "plovren_toolkit/ui/page.h"

#include <typeinfo>

#include "plovren_toolkit/ui/type_label.h"

namespace plovren::ui {

std::string Page::type_name() const { return type_label(typeid(*this)); }

}  // namespace plovren::ui
