#pragma once
// A fuzzer's input read as a stream cut into reads: byte 0 gives the number
// of cut points (mod `cutModulo`, and never more than the bytes that
// follow), the next bytes place them, the rest is the stream. `cuts` starts
// at 0 and ends at the stream's size, rising; read i is [cuts[i], cuts[i+1]).
// The input must not be empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ChunkedInput {
  std::span<const std::uint8_t> stream;
  std::vector<std::size_t> cuts;
};

inline ChunkedInput splitIntoReads(const std::uint8_t* data, std::size_t size, std::size_t cutModulo) {
  const std::size_t cutCount = std::min<std::size_t>(data[0] % cutModulo, size - 1);
  ChunkedInput input{std::span<const std::uint8_t>(data + 1 + cutCount, size - 1 - cutCount), {0}};
  for (std::size_t k = 0; k < cutCount; ++k) {
    const std::size_t at = input.stream.empty() ? 0 : data[1 + k] % (input.stream.size() + 1);
    input.cuts.push_back(std::max(at, input.cuts.back()));
  }
  input.cuts.push_back(input.stream.size());
  return input;
}
