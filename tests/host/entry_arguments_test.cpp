// The host's command-line handling: ToUtf8 directly, and
// CollectEntryArguments in a child process started with exact command lines.
#include "utils.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host_layout.h"

namespace {

struct Utf8Case {
  const char* name;
  const wchar_t* utf16;
  std::string utf8;
};

// Invalid text gives an empty string as a whole, not the part that was valid: "a", a lone
// surrogate and "b" yield "" and not "ab". A null pointer is accepted and yields "" too.
TEST(ToUtf8, ConvertsValidTextAndGivesEmptyForNoneOrInvalid) {
  const Utf8Case cases[] = {
      {"no text", nullptr, ""},
      {"empty", L"", ""},
      {"ASCII", L"abc d", "abc d"},
      {"CJK", L"\u5c9a\u77f3AI\u52a9\u624b",
       "\xe5\xb2\x9a\xe7\x9f\xb3"
       "AI"
       "\xe5\x8a\xa9\xe6\x89\x8b"},
      {"surrogate pair", L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
      {"lone high surrogate",
       L"a\xd800"
       L"b",
       ""},
      {"lone high surrogate at the end", L"ab\xdbff", ""},
      {"lone low surrogate", L"\xdc00", ""},
      {"pair in the wrong order", L"\xde00\xd83d", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.utf16), c.utf8) << c.name;
}

// Runs the printing helper with `command_line` and returns the arguments it
// collected, decoded from hex.
std::vector<std::string> CollectedFor(const std::wstring& command_line) {
  // The executable's path is passed apart from the command line, so the first word, such as
  // "prog", need not name a real file.
  const auto helper = OutputFolder() / L"host_print_entry_arguments.exe";
  ChildProcess child(helper.wstring(), command_line);
  EXPECT_TRUE(child.started()) << child.start_error();
  EXPECT_TRUE(child.WaitForExit(std::chrono::seconds(30))) << "the helper did not end";
  EXPECT_EQ(child.exit_code(), 0u);

  // The output holds a "count=N" line and one line per argument with its bytes in hex after the
  // equals sign, so "a" arrives as 61. Hex keeps any byte intact on the way through the pipe.
  std::istringstream lines(child.output());
  std::string line;
  std::size_t count = 0;
  std::vector<std::string> arguments;
  while (std::getline(lines, line)) {
    // Drops the carriage return that Windows text output puts before the newline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("count=", 0) == 0) {
      count = std::stoul(line.substr(6));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string bytes;
    // With nothing after the equals sign the loop does not run, and an empty argument is still
    // added in its place.
    for (std::size_t i = equals + 1; i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
    arguments.push_back(bytes);
  }
  // Comparing with the helper's own count shows up an argument line that was lost or misread.
  EXPECT_EQ(arguments.size(), count) << "output: " << child.output();
  return arguments;
}

struct CommandLineCase {
  const char* name;
  std::wstring command_line;
  std::vector<std::string> arguments;
};

TEST(CollectEntryArguments, SplitsTheCommandLineAfterTheProgramName) {
  // An argument that cannot be converted stays as an empty string, so those after it keep their
  // positions: "d" is still third in {"a", "", "d"}.
  const CommandLineCase cases[] = {
      {"only the program name", L"prog", {}},
      {"quoted argument with a space", L"prog a \"b c\" d", {"a", "b c", "d"}},
      {"program name with a space in quotes", L"\"C:\\some folder\\prog.exe\" a", {"a"}},
      {"empty quoted argument keeps its place", L"prog \"\" d", {"", "d"}},
      {"unpaired surrogate becomes empty in place", L"prog a x\xd800y d", {"a", "", "d"}},
      {"only a lone low surrogate", L"prog \xdc00", {""}},
      {"CJK argument", L"prog \u5c9a\u77f3 \"x y\"", {"\xe5\xb2\x9a\xe7\x9f\xb3", "x y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CollectedFor(c.command_line), c.arguments) << c.name;
}

}  // namespace
