#pragma once
// The folder of the running executable, UTF-8 (assets are found beside it).

#include <string>

namespace plovren::render {

std::string executable_dir();

}  // namespace plovren::render
