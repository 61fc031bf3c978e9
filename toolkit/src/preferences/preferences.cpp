/*
 * Keeps one process-wide store of JSON preferences, read from its file on the first request and
 * written back whole on each change. instance() starts the load and suspends, and requests made
 * meanwhile wait for that same load instead of starting another. Getters look only at the values
 * in memory; setters change a copy and pass it to write(). set_file_path() must not be called
 * while a load runs, and the next instance() after it reads the new file.
 */
#include "plovren_toolkit/preferences.h"

#include <cassert>
#include <coroutine>
#include <utility>
#include <vector>

#include "plovren_toolkit/blocking_call.h"
#include "preference_file.h"

namespace plovren {

// One load of the file, shared by every instance() request made while it runs.
struct Preferences::PendingLoad {
  // Once done is true, either result or error is set, never both.
  std::shared_ptr<Preferences> result;
  std::exception_ptr error;
  bool done = false;
  // Callers suspended in instance(), to be resumed by load().
  std::vector<std::coroutine_handle<>> waiters;
};

// The process-wide state of the store; touched on the UI loop's thread only.
struct Preferences::Registry {
  std::filesystem::path override_path;
  // Empty until a load succeeds, and again after set_file_path().
  std::shared_ptr<Preferences> loaded;
  std::shared_ptr<PendingLoad> pending;  // the load in progress, if any
};

Preferences::Registry& Preferences::registry() {
  static Registry* instance = new Registry();  // never released, like the store
  return *instance;
}

namespace {

template <class Load>
struct LoadAwaiter {
  // A plain pointer is enough: the awaiting coroutine holds a shared_ptr to the load in its own
  // frame.
  Load* load;
  // A load that has already finished must not suspend the caller, as nothing would resume it any
  // more.
  bool await_ready() const noexcept { return load->done; }
  void await_suspend(std::coroutine_handle<> waiter) { load->waiters.push_back(waiter); }
  void await_resume() const noexcept {}
};

std::string quoted(std::string_view key) { return "preference \"" + std::string(key) + "\""; }

}  // namespace

Preferences::Preferences(std::filesystem::path path, nlohmann::json values)
    : path_(std::move(path)), values_(std::move(values)) {}

Task<std::shared_ptr<Preferences>> Preferences::instance() {
  Registry& state = registry();
  if (state.loaded) co_return state.loaded;
  std::shared_ptr<PendingLoad> pending = state.pending;
  if (!pending) {
    auto path = file_path();  // may throw before anything is pending
    pending = std::make_shared<PendingLoad>();
    // load() publishes its result only if it finds this record in the registry, so the record has
    // to be there before load() starts.
    state.pending = pending;
    load(pending, std::move(path)).detach();
  }
  LoadAwaiter<PendingLoad> waiting{pending.get()};
  co_await waiting;
  // load() has cleared the registry's pending entry by now; the local shared_ptr keeps the outcome
  // readable. Every waiter gets the same error.
  if (pending->error) std::rethrow_exception(pending->error);
  co_return pending->result;
}

Task<void> Preferences::load(std::shared_ptr<PendingLoad> pending, std::filesystem::path path) {
  try {
    nlohmann::json values;
    // Capturing by reference works because values and path live in this coroutine's frame, which
    // stays in place while the call is awaited.
    co_await run_blocking([&] { values = preference_file::read(path); });
    pending->result = std::shared_ptr<Preferences>(new Preferences(path, std::move(values)));
  } catch (...) {
    pending->error = std::current_exception();
  }
  Registry& state = registry();
  // A failed load is forgotten so that the next request reads the file again.
  if (state.pending == pending) {
    state.pending.reset();
    state.loaded = pending->result;
  }
  // Set before the waiters resume, so that nobody can queue up on a load that has ended.
  pending->done = true;
  auto waiters = std::exchange(pending->waiters, {});
  for (auto waiter : waiters) waiter.resume();
}

void Preferences::set_file_path(std::filesystem::path path) {
  Registry& state = registry();
  assert(!state.pending && "Preferences::set_file_path called while the store is loading");
  state.override_path = std::move(path);
  // Drops only the registry's reference. Code that still holds the old store goes on reading and
  // writing the old path.
  state.loaded.reset();
}

// The first non-empty choice wins: the path set in code, then PLOVREN_PREFERENCES_FILE, then the
// default location, whose lookup may throw.
std::filesystem::path Preferences::file_path() {
  const Registry& state = registry();
  if (!state.override_path.empty()) return state.override_path;
  auto from_environment = preference_file::path_from_environment();
  if (!from_environment.empty()) return from_environment;
  return default_file_path();
}

std::filesystem::path Preferences::default_file_path() { return preference_file::default_path(); }

// A stored JSON null counts as absent, so getters return nullopt for it and contains() returns
// false. The pointer leads into values_ and must not be kept across a write.
const nlohmann::json* Preferences::find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> Preferences::get_string(std::string_view key) const {
  const auto* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw PreferenceTypeError(quoted(key) + " holds a " + value->type_name() + ", not a string");
  return value->get<std::string>();
}

std::optional<std::int64_t> Preferences::get_int(std::string_view key) const {
  const auto* value = find(key);
  if (!value) return std::nullopt;
  // Covers signed and unsigned integers but not floating-point values, so a stored 3.0 is refused
  // with a type error.
  if (value->is_number_integer()) {
    // An unsigned value above the int64 range cannot be returned as it is.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      throw PreferenceTypeError(quoted(key) + " holds an integer beyond the 64-bit range");
    }
    return value->get<std::int64_t>();
  }
  throw PreferenceTypeError(quoted(key) + " holds a " + value->type_name() + ", not an integer");
}

std::optional<double> Preferences::get_double(std::string_view key) const {
  const auto* value = find(key);
  if (!value) return std::nullopt;
  // Integers pass as well: a stored 3 is returned as 3.0.
  if (!value->is_number()) throw PreferenceTypeError(quoted(key) + " holds a " + value->type_name() + ", not a number");
  return value->get<double>();
}

std::optional<bool> Preferences::get_bool(std::string_view key) const {
  const auto* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean())
    throw PreferenceTypeError(quoted(key) + " holds a " + value->type_name() + ", not a boolean");
  return value->get<bool>();
}

bool Preferences::contains(std::string_view key) const { return find(key) != nullptr; }

void Preferences::set_string(std::string_view key, std::string_view value) {
  auto values = values_;
  values[std::string(key)] = std::string(value);
  write(std::move(values));
}

void Preferences::set_int(std::string_view key, std::int64_t value) {
  auto values = values_;
  values[std::string(key)] = value;
  write(std::move(values));
}

// Removing a key that is not there is no error, and the file is written all the same.
void Preferences::remove(std::string_view key) {
  auto values = values_;
  values.erase(std::string(key));
  write(std::move(values));
}

// Runs the file access on the calling thread. values_ changes only after the file was replaced, so
// when that throws, memory still holds the earlier values.
void Preferences::write(nlohmann::json values) {
  preference_file::write(path_, values);
  values_ = std::move(values);
}

}  // namespace plovren
