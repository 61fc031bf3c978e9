#pragma once
// Whole-file reads and writes by UTF-8 path, so that asset paths with
// non-ASCII folder names work on Windows too.

#include <string>
#include <vector>

namespace plovren::render {

// The file's bytes; empty when it cannot be read.
std::vector<unsigned char> read_file_bytes(const std::string& utf8_path);
bool write_file_bytes(const std::string& utf8_path, const void* data, std::size_t size);

}  // namespace plovren::render
