/*
 * Moves whole files between disk and memory in binary mode, so no newline translation alters the
 * bytes.
 */
#include "file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace plovren::render {

namespace {
// A char8_t string makes the path constructor read UTF-8 instead of the Windows code page.
std::filesystem::path to_path(const std::string& utf8_path) {
  return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
}
}  // namespace

std::vector<unsigned char> read_file_bytes(const std::string& utf8_path) {
  std::ifstream in(to_path(utf8_path), std::ios::binary);
  if (!in) return {};
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file_bytes(const std::string& utf8_path, const void* data, std::size_t size) {
  std::ofstream out(to_path(utf8_path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushing here lets a failed write of buffered bytes show in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace plovren::render
