/*
 * Checks the preference store against real files: loading, typed reads, the size limit, writes and
 * the choice of path. Most tests make a TempPreferenceFile, which the store then uses as its path,
 * and call open_store to run the asynchronous Preferences::instance() to its end. A loaded store
 * is shared by later requests until set_file_path makes it forgotten, so a test must call that
 * before a changed file can be seen. A failed load is not kept and needs no such call.
 */
#include "plovren_toolkit/preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <variant>

#include "plovren/event_loop.h"
#include "plovren/run_until_complete.h"
#include "temp_preference_file.h"

#ifdef _WIN32
#include <stdlib.h>
#endif

using plovren::EventLoop;
using plovren::PreferenceLoadError;
using plovren::Preferences;
using plovren::PreferenceTypeError;
using plovren::Task;

namespace {

// Runs the loop until the load is done. A failed load comes out of this call as an exception,
// which the EXPECT_THROW checks rely on.
std::shared_ptr<Preferences> open_store(EventLoop& loop) {
  return plovren::run_until_complete(loop, [] { return Preferences::instance(); });
}

// A null value removes the variable. On Windows an empty string given to _putenv_s removes it as
// well, so there empty and unset are the same; elsewhere an empty value stays set.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

}  // namespace

TEST(Preferences, MissingFileIsAnEmptyStore) {
  TempPreferenceFile file;
  EventLoop loop;
  auto store = open_store(loop);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->path(), file.path());
  EXPECT_FALSE(store->get_string("accessToken"));
  EXPECT_FALSE(store->get_int("shopId"));
  EXPECT_FALSE(std::filesystem::exists(file.path())) << "opening must not create the file";
}

// A missing key and a JSON null both read as absent, while a value of another type throws. The one
// widening in the table is an integer read as a double. The value of "huge" is 2^64 - 1, too large
// for a signed 64-bit integer, and must be refused rather than wrapped.
TEST(Preferences, TypedReadsNeverConvert) {
  TempPreferenceFile file;
  file.write(R"({"text":"7","int":7,"negative":-3,"huge":18446744073709551615,"real":1.5,
                 "flag":true,"nothing":null,"empty":""})");
  EventLoop loop;
  auto store = open_store(loop);
  ASSERT_TRUE(store);

  using Read = std::function<std::string(const Preferences&, const char*)>;
  // The readers turn each outcome into text with a letter for its type, so the string "7" gives
  // "s:7" and the number 7 gives "i:7".
  auto as_string = [](const Preferences& p, const char* k) {
    auto v = p.get_string(k);
    return v ? "s:" + *v : "absent";
  };
  auto as_int = [](const Preferences& p, const char* k) {
    auto v = p.get_int(k);
    return v ? "i:" + std::to_string(*v) : "absent";
  };
  auto as_double = [](const Preferences& p, const char* k) {
    auto v = p.get_double(k);
    // std::to_string prints six decimals, hence "d:7.000000" in the table.
    return v ? "d:" + std::to_string(*v) : "absent";
  };
  auto as_bool = [](const Preferences& p, const char* k) {
    auto v = p.get_bool(k);
    return v ? std::string(*v ? "b:true" : "b:false") : "absent";
  };
  const std::string type_error = "type error";
  struct Case {
    const char* key;
    Read read;
    std::string expected;
  } cases[] = {
      {"text", as_string, "s:7"},       {"text", as_int, type_error},     {"int", as_int, "i:7"},
      {"int", as_string, type_error},   {"int", as_double, "d:7.000000"}, {"negative", as_int, "i:-3"},
      {"huge", as_int, type_error},     {"real", as_int, type_error},     {"real", as_double, "d:1.500000"},
      {"flag", as_bool, "b:true"},      {"flag", as_int, type_error},     {"text", as_bool, type_error},
      {"empty", as_string, "s:"},       {"nothing", as_string, "absent"}, {"nothing", as_int, "absent"},
      {"missing", as_string, "absent"}, {"missing", as_int, "absent"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      got = c.read(*store, c.key);
    } catch (const PreferenceTypeError& e) {
      got = type_error;
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << "the message names the key: " << e.what();
    }
    EXPECT_EQ(got, c.expected) << "key " << c.key;
  }
  EXPECT_TRUE(store->contains("int"));
  // A null entry counts as not contained, in line with the reads that report it as absent.
  EXPECT_FALSE(store->contains("nothing"));
}

TEST(Preferences, ConcurrentAndLaterRequestsShareOneLoad) {
  TempPreferenceFile file;
  file.write(R"({"shopId":12})");
  EventLoop loop;
  plovren::run_until_complete(loop, [&]() -> Task<void> {
    auto first = Preferences::instance();
    // Asked for before the first request is awaited, so it has to join the load already under way.
    // Comparing a and b below compares pointers, not contents.
    auto second = Preferences::instance();
    // The file is read on a worker thread, so neither request is done yet.
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(second.done());
    auto a = co_await first;
    auto b = co_await second;
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
    // A later change of the file is not seen: the store is read once.
    file.write(R"({"shopId":13})");
    auto later = Preferences::instance();
    EXPECT_TRUE(later.done()) << "a loaded store is handed out at once";
    auto c = co_await later;
    EXPECT_EQ(c, a);
    // The file says 13 by now; 12 shows that the value comes from the store in memory.
    EXPECT_EQ(c->get_int("shopId"), 12);
  });
}

TEST(Preferences, UnusableFileFailsTheLoadAndALaterRequestRetries) {
  struct Case {
    const char* name;
    // Leaves something at the path that exists but is not a readable JSON object. The binary case
    // passes a length of 4 because its text starts with a zero byte, where a plain C string would
    // end at once.
    std::function<void(const TempPreferenceFile&)> spoil;
  } cases[] = {
      {"not JSON", [](const TempPreferenceFile& f) { f.write("{\"shopId\": 12"); }},
      {"empty file", [](const TempPreferenceFile& f) { f.write(""); }},
      {"not an object", [](const TempPreferenceFile& f) { f.write("[1, 2, 3]"); }},
      {"binary", [](const TempPreferenceFile& f) { f.write(std::string("\x00\xff\xfe{", 4)); }},
      // Unreadable however privileged the test runs: a folder where the file should be.
      {"a folder", [](const TempPreferenceFile& f) { std::filesystem::create_directories(f.path()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempPreferenceFile file;
    c.spoil(file);
    // Only a regular file has contents to compare later; the folder case keeps an empty string.
    std::string before = std::filesystem::is_regular_file(file.path()) ? file.read() : std::string();
    EventLoop loop;
    EXPECT_THROW(open_store(loop), PreferenceLoadError);
    EXPECT_THROW(open_store(loop), PreferenceLoadError) << "a failed load is not kept";
    if (std::filesystem::is_regular_file(file.path())) {
      EXPECT_EQ(file.read(), before) << "a damaged file is left as it is";
    } else {
      // The folder must go before a file can be written under the same name.
      std::filesystem::remove_all(file.path());
    }
    file.write(R"({"shopId":7})");
    // No set_file_path comes before this, so success shows that the failed loads left nothing
    // behind and the file was read anew.
    auto store = open_store(loop);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_int("shopId"), 7);
  }
}

// Past 4 MiB the file is refused unread, whatever it holds: one byte of
// whitespace too many after a valid object, or a sparse gigabyte that would
// otherwise be read whole into memory. Exactly 4 MiB is still read.
TEST(Preferences, FileLargerThanFourMiBIsRefused) {
  constexpr std::uintmax_t limit = 4 * 1024 * 1024;
  const std::string values = R"({"shopId":12})";
  // The JSON text is 13 bytes long, so padded(4194304) appends 4194291 spaces, which JSON allows
  // after a value. size must be at least 13, or the unsigned subtraction wraps around.
  const auto padded = [&](std::uintmax_t size) { return values + std::string(size - values.size(), ' '); };
  TempPreferenceFile file;
  file.write(padded(limit));
  EventLoop loop;
  auto store = open_store(loop);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_int("shopId"), 12);

  struct Case {
    const char* name;
    // The cases build on each other: the second stretches the file left by the first to 2^30
    // bytes, and resize_file makes the added part read as zeros.
    std::function<void()> grow;
  } cases[] = {
      {"one byte past", [&] { file.write(padded(limit + 1)); }},
      {"a sparse gigabyte", [&] { std::filesystem::resize_file(file.path(), std::uintmax_t{1} << 30); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.grow();
    Preferences::set_file_path(file.path());  // forget the loaded store
    try {
      open_store(loop);
      ADD_FAILURE() << "the file was loaded";
    } catch (const PreferenceLoadError& e) {
      // The text is checked because the type alone proves little: a file padded with zeros would
      // also fail as bad JSON with the same exception type.
      EXPECT_NE(std::string(e.what()).find("is larger than 4 MiB"), std::string::npos) << e.what();
    }
  }
}

TEST(Preferences, WritesReachTheFileAndSurviveAReload) {
  TempPreferenceFile file;
  // The folder does not exist yet: the first write creates it. Its name is
  // outside the ANSI code page, as user folders often are.
  auto nested = file.folder() / std::filesystem::path(u8"用户 设置") / "preferences.json";
  Preferences::set_file_path(nested);
  EventLoop loop;
  auto store = open_store(loop);
  // No save call follows, so the setters themselves have to bring each change to the file.
  store->set_string("accessToken", "abc");
  store->set_int("shopId", 12);
  store->set_int("gone", 1);
  store->remove("gone");
  EXPECT_EQ(store->get_string("accessToken"), "abc");

  Preferences::set_file_path(nested);  // forget the loaded store
  auto reloaded = open_store(loop);
  // The old store is still held here, so its address cannot be reused and different pointers
  // really mean a new object.
  EXPECT_NE(reloaded, store);
  EXPECT_EQ(reloaded->get_string("accessToken"), "abc");
  EXPECT_EQ(reloaded->get_int("shopId"), 12);
  EXPECT_FALSE(reloaded->contains("gone"));
  auto temporary = nested;
  // Appends to the file name without a separator, giving preferences.json.tmp. Writes go through
  // this neighbour, and none may be left over afterwards.
  temporary += ".tmp";
  EXPECT_FALSE(std::filesystem::exists(temporary));

  // A damaged file there is reported like any other.
  { std::ofstream(nested, std::ios::trunc) << "{"; }
  Preferences::set_file_path(nested);
  EXPECT_THROW(open_store(loop), PreferenceLoadError);
}

TEST(Preferences, FailedWriteLeavesMemoryAndFileAlone) {
  TempPreferenceFile file;
  file.write(R"({"shopId":1})");
  EventLoop loop;
  auto store = open_store(loop);
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directories(file.path().string() + ".tmp");
  // A failed write throws the same type as a failed load. The getter must still return 1 after it,
  // so a caller never sees a value that did not reach the file.
  EXPECT_THROW(store->set_int("shopId", 2), PreferenceLoadError);
  EXPECT_EQ(store->get_int("shopId"), 1);
  EXPECT_EQ(file.read(), R"({"shopId":1})");
}

TEST(Preferences, FileLocation) {
  // The environment belongs to the whole process, so the old values are saved first and put back
  // at the end. The checks between use EXPECT, which goes on after a failure and so still gets to
  // the restore.
  const char* names[] = {"PLOVREN_PREFERENCES_FILE", "XDG_CONFIG_HOME", "HOME", "APPDATA"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // Copies the text, since the pointer from getenv may become invalid once the variable is
    // changed. nullopt marks a variable that was not set and must be removed again.
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  auto restore = [&] {
    for (auto& [name, value] : saved) set_env(name.c_str(), value ? value->c_str() : nullptr);
  };
  const auto tail = std::filesystem::path("korvel_ai_hid_plugin") / "preferences.json";
  set_env("PLOVREN_PREFERENCES_FILE", nullptr);
#ifdef _WIN32
  set_env("APPDATA", "C:\\Users\\someone\\AppData\\Roaming");
  EXPECT_EQ(Preferences::default_file_path(), std::filesystem::path("C:\\Users\\someone\\AppData\\Roaming") / tail);
  set_env("APPDATA", nullptr);
  // With no APPDATA there is no base folder, and the call throws instead of falling back to a
  // relative path.
  EXPECT_THROW(Preferences::default_file_path(), PreferenceLoadError);
#else
  set_env("HOME", "/home/someone");
  // Both variables are set here, so this shows that an absolute XDG_CONFIG_HOME goes before HOME.
  // A relative one is passed over like an unset one, and HOME/.config is used.
  set_env("XDG_CONFIG_HOME", "/xdg/config");
  EXPECT_EQ(Preferences::default_file_path(), std::filesystem::path("/xdg/config") / tail);
  set_env("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(Preferences::default_file_path(), std::filesystem::path("/home/someone/.config") / tail);
  set_env("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(Preferences::default_file_path(), std::filesystem::path("/home/someone/.config") / tail);
  set_env("HOME", nullptr);
  // XDG_CONFIG_HOME is already unset, so removing HOME leaves nothing to build a path from.
  EXPECT_THROW(Preferences::default_file_path(), PreferenceLoadError);
#endif
  // The environment names another file; an explicit path wins over both.
  Preferences::set_file_path({});
  // Set after the explicit path was cleared and still seen by file_path(), so the variable is
  // looked up on the call. A relative name is returned as it stands.
  set_env("PLOVREN_PREFERENCES_FILE", "prepared.json");
  EXPECT_EQ(Preferences::file_path(), std::filesystem::path("prepared.json"));
  Preferences::set_file_path("explicit.json");
  EXPECT_EQ(Preferences::file_path(), std::filesystem::path("explicit.json"));
  restore();
}
