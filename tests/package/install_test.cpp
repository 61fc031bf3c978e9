// The installer under Wine, as a shop user runs it: a per-user install
// without elevation that starts the installed program (answering on the
// relay's port), a newer build replacing the installed one in place while
// it runs (the running copy closed first, the new one started), an older
// one refused without touching the running copy, and an uninstall while it
// runs that leaves nothing of the program behind but the user's preference
// file. AUTOSTART chooses whether the program starts at login, LAUNCH=0
// that the installer does not start it.
//
// PACKAGE_INSTALLERS names the folder that tests/package/make_installers.sh
// filled: the package folder, the installer of this build and one of a
// newer version made from the same files.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "netns_lan.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t kProductName[] = L"\u5c9a\u77f3AI\u52a9\u624b";
// The installer's identity across versions: changing it breaks upgrades.
constexpr wchar_t kUpgradeCode[] = L"{24DB9D4B-2B12-45C8-9F28-ED57D9170303}";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"korvel_ai_hid_plugin";
constexpr auto kMsiexecLimit = 180s;

std::wstring Widen(const std::string& text) {
  std::wstring wide;
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The installers' folder as Wine sees it: the Unix root is drive Z:.
fs::path InstallersFolder() {
  const char* unix_path = std::getenv("PACKAGE_INSTALLERS");
  if (!unix_path || unix_path[0] != '/') return {};
  std::wstring path = L"Z:" + Widen(unix_path);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

fs::path KnownFolder(int csidl) {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

fs::path InstallFolder() { return KnownFolder(CSIDL_LOCAL_APPDATA) / L"Programs" / L"korvel_ai_hid_plugin"; }
fs::path ShortcutPath() { return KnownFolder(CSIDL_PROGRAMS) / (std::wstring(kProductName) + L".lnk"); }
fs::path PreferencesPath() { return KnownFolder(CSIDL_APPDATA) / L"korvel_ai_hid_plugin" / L"preferences.json"; }

// Runs msiexec with `arguments`, quietly; its exit code, or -1 when it did
// not end within the limit. Its end is the process's, not that of its
// output: the program an install starts may hold on to handles msiexec had.
long Msiexec(const std::wstring& arguments) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring program = std::wstring(system) + L"\\msiexec.exe";
  std::wstring command_line = L"msiexec.exe " + arguments + L" /qn";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return -1;
  CloseHandle(process.hThread);
  DWORD code = static_cast<DWORD>(-1);
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kMsiexecLimit).count();
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit)) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code))
    code = static_cast<DWORD>(-1);
  CloseHandle(process.hProcess);
  return code == static_cast<DWORD>(-1) ? -1 : static_cast<long>(code);
}

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

std::optional<std::wstring> RunEntry() {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

struct InstalledProduct {
  std::wstring code;
  std::wstring version;
  std::wstring name;
};

std::wstring ProductInfo(const std::wstring& code, const wchar_t* property) {
  wchar_t value[512];
  DWORD size = 512;
  if (MsiGetProductInfoW(code.c_str(), property, value, &size) != ERROR_SUCCESS) return L"<none>";
  return value;
}

// Every installed product of this installer's family, as Windows Installer knows them.
std::vector<InstalledProduct> InstalledProducts() {
  std::vector<InstalledProduct> products;
  wchar_t code[39];
  for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i)
    products.push_back({code, ProductInfo(code, INSTALLPROPERTY_VERSIONSTRING),
                        ProductInfo(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME)});
  return products;
}

// The display versions of the entries named like the product in the list of
// installed programs (Wine keeps a per-user install's entry under HKLM,
// Windows under the user's installer data: both roots are read).
std::vector<std::wstring> UninstallEntries() {
  std::vector<std::wstring> versions;
  constexpr wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(root, kUninstall, 0, KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS) continue;
    wchar_t name[256];
    for (DWORD i = 0, size = 256;
         RegEnumKeyExW(list, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i, size = 256) {
      wchar_t display[256] = {}, version[64] = {};
      DWORD display_size = sizeof display, version_size = sizeof version;
      RegGetValueW(list, name, L"DisplayName", RRF_RT_REG_SZ, nullptr, display, &display_size);
      if (std::wstring(display) != kProductName) continue;
      RegGetValueW(list, name, L"DisplayVersion", RRF_RT_REG_SZ, nullptr, version, &version_size);
      versions.push_back(version);
    }
    RegCloseKey(list);
  }
  return versions;
}

// The running processes of the program, by id.
std::vector<DWORD> ProgramProcesses() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"korvel_ai_hid_plugin.exe") == 0) ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

// A process of the program, held open so that its end can be seen even
// after its id has gone to another process.
class HeldProcess {
 public:
  explicit HeldProcess(DWORD id) : handle_(OpenProcess(SYNCHRONIZE, FALSE, id)) {}
  ~HeldProcess() {
    if (handle_) CloseHandle(handle_);
  }
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;
  bool opened() const { return handle_ != nullptr; }
  bool ended() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

std::set<fs::path> FilesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) files.insert(fs::relative(it->path(), folder));
  return files;
}

// Where a shortcut points and where its icon comes from.
struct ShortcutInfo {
  std::wstring target;
  std::wstring icon;
};

std::optional<ShortcutInfo> ReadShortcut(const fs::path& path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return std::nullopt;
  std::optional<ShortcutInfo> info;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = {}, icon[MAX_PATH] = {};
      int icon_index = 0;
      link->GetPath(target, MAX_PATH, nullptr, 0);
      link->GetIconLocation(icon, MAX_PATH, &icon_index);
      info = ShortcutInfo{target, icon};
    }
    file->Release();
  }
  link->Release();
  return info;
}

// Sends a HEARTBEAT to port 22222 of the namespace's LAN address
// (netns_lan.h) once the program listens and returns
// the answer; empty when the deadline passed first. Nothing announces the
// listening socket to another process, so connecting is retried until the
// deadline.
std::string HeartbeatAnswer(std::chrono::steady_clock::time_point deadline) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(22222);
  inet_pton(AF_INET, netnsLanAddress().c_str(), &address.sin_addr);
  while (std::chrono::steady_clock::now() < deadline) {
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (client == INVALID_SOCKET) return {};
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      closesocket(client);
      std::this_thread::sleep_for(100ms);  // the next attempt of the poll
      continue;
    }
    const std::string message = R"({"type":"HEARTBEAT","data":null})";
    std::string answer;
    if (send(client, message.data(), static_cast<int>(message.size()), 0) == static_cast<int>(message.size())) {
      while (answer.find('}') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client, &readable);
        timeval wait{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1) break;
        char buffer[256];
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, n);
      }
    }
    closesocket(client);
    return answer;
  }
  return {};
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }

  void SetUp() override {
    installers_ = InstallersFolder();
    ASSERT_FALSE(installers_.empty()) << "PACKAGE_INSTALLERS is not set";
    current_ = installers_ / L"korvel_ai_hid_plugin-windows-x64.msi";
    newer_ = installers_ / L"newer.msi";
    ASSERT_TRUE(fs::exists(current_)) << Narrow(current_.wstring());
    ASSERT_TRUE(fs::exists(newer_)) << Narrow(newer_.wstring());
    ASSERT_TRUE(InstalledProducts().empty()) << "the prefix already has the program installed";
  }

  // Whatever a failed check left installed goes, so that the next test starts clean.
  void TearDown() override {
    for (const InstalledProduct& product : InstalledProducts()) Msiexec(L"/x " + product.code);
  }

  fs::path installers_, current_, newer_;
};

TEST_F(InstallTest, InstallsRunsUpgradesAndUninstallsForOneUser) {
  const fs::path folder = InstallFolder();
  const fs::path exe = folder / L"korvel_ai_hid_plugin.exe";
  const std::wstring version = Widen(PROJECT_VERSION_TEXT), newer = Widen(NEWER_VERSION_TEXT);

  // The user's preference file exists before the install and must outlive it.
  const std::string preferences = "{\"kept\":true}";
  fs::create_directories(PreferencesPath().parent_path());
  std::ofstream(PreferencesPath(), std::ios::binary) << preferences;

  ASSERT_EQ(Msiexec(L"/i " + Quoted(current_) + L" AUTOSTART=1"), 0);
  {
    SCOPED_TRACE("installed");
    EXPECT_EQ(FilesUnder(folder), FilesUnder(installers_ / L"package" / L"korvel_ai_hid_plugin"))
        << "the installed folder holds exactly the program folder";
    const std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_TRUE(products[0].version == version) << Narrow(products[0].version);
    EXPECT_TRUE(products[0].name == kProductName) << Narrow(products[0].name);
    EXPECT_TRUE(UninstallEntries() == std::vector<std::wstring>{version}) << "one entry with the version";
    EXPECT_TRUE(RunEntry() == Quoted(exe)) << Narrow(RunEntry().value_or(L"<no Run value>"));

    const std::optional<ShortcutInfo> shortcut = ReadShortcut(ShortcutPath());
    ASSERT_TRUE(shortcut.has_value()) << "no Start-menu shortcut " << Narrow(ShortcutPath().wstring());
    EXPECT_TRUE(fs::equivalent(shortcut->target, exe)) << Narrow(shortcut->target);
    EXPECT_TRUE(!shortcut->icon.empty() && fs::exists(shortcut->icon)) << "icon " << Narrow(shortcut->icon);
  }
  // The install started the program: it answers on the relay's port.
  std::vector<DWORD> running = ProgramProcesses();
  ASSERT_EQ(running.size(), 1u) << "the install did not start the program once";
  EXPECT_EQ(HeartbeatAnswer(std::chrono::steady_clock::now() + 60s), R"({"code":0,"data":"OK"})");
  const HeldProcess first_copy(running[0]);
  ASSERT_TRUE(first_copy.opened());

  const std::wstring first_code = InstalledProducts().at(0).code;
  ASSERT_EQ(Msiexec(L"/i " + Quoted(newer_)), 0);
  {
    SCOPED_TRACE("upgraded while the program ran");
    const std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u) << "one entry after the upgrade";
    EXPECT_TRUE(products[0].version == newer) << Narrow(products[0].version);
    EXPECT_NE(products[0].code, first_code);
    EXPECT_TRUE(UninstallEntries() == std::vector<std::wstring>{newer}) << "one entry with the new version";
    EXPECT_EQ(MsiQueryProductStateW(first_code.c_str()), INSTALLSTATE_UNKNOWN) << "the old version is gone";
    EXPECT_EQ(FilesUnder(folder), FilesUnder(installers_ / L"package" / L"korvel_ai_hid_plugin"));
    EXPECT_TRUE(RunEntry() == Quoted(exe)) << "the upgrade kept AUTOSTART=1";
    EXPECT_TRUE(first_copy.ended()) << "the old copy still runs";
    running = ProgramProcesses();
    ASSERT_EQ(running.size(), 1u) << "the upgrade did not start the new version once";
    EXPECT_EQ(HeartbeatAnswer(std::chrono::steady_clock::now() + 60s), R"({"code":0,"data":"OK"})");
  }
  const HeldProcess new_copy(running[0]);
  ASSERT_TRUE(new_copy.opened());
  {
    SCOPED_TRACE("an older build does not replace a newer one, nor stop it");
    EXPECT_NE(Msiexec(L"/i " + Quoted(current_)), 0);
    const std::vector<InstalledProduct> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_TRUE(products[0].version == newer) << Narrow(products[0].version);
    EXPECT_FALSE(new_copy.ended()) << "the refused downgrade closed the running program";
  }

  ASSERT_EQ(Msiexec(L"/x " + Quoted(newer_)), 0);
  EXPECT_TRUE(new_copy.ended()) << "the uninstall left the program running";
  EXPECT_TRUE(ProgramProcesses().empty());
  {
    SCOPED_TRACE("uninstalled");
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_TRUE(UninstallEntries().empty());
    EXPECT_FALSE(fs::exists(folder)) << "files left: " << FilesUnder(folder).size();
    EXPECT_FALSE(fs::exists(ShortcutPath()));
    EXPECT_FALSE(RunEntry().has_value()) << Narrow(RunEntry().value_or(L""));
    std::ifstream kept(PreferencesPath(), std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, preferences) << "the user's preference file stays";
  }
}

// AUTOSTART=0 is remembered by an upgrade that does not name it, and
// forgotten with the uninstall: a later first install starts at login again.
// LAUNCH=0: no install here starts the program.
TEST_F(InstallTest, AutostartChoiceOutlivesUpgradesNotUninstalls) {
  ASSERT_EQ(Msiexec(L"/i " + Quoted(current_) + L" AUTOSTART=0 LAUNCH=0"), 0);
  EXPECT_TRUE(fs::exists(InstallFolder() / L"korvel_ai_hid_plugin.exe"));
  EXPECT_TRUE(fs::exists(ShortcutPath()));
  EXPECT_FALSE(RunEntry().has_value()) << Narrow(RunEntry().value_or(L""));
  // The launch would have started the process before msiexec ended.
  EXPECT_TRUE(ProgramProcesses().empty()) << "LAUNCH=0 started the program";

  ASSERT_EQ(Msiexec(L"/i " + Quoted(newer_) + L" LAUNCH=0"), 0);
  EXPECT_FALSE(RunEntry().has_value()) << "the upgrade kept AUTOSTART=0";
  EXPECT_TRUE(ProgramProcesses().empty()) << "LAUNCH=0 started the program";
  ASSERT_EQ(Msiexec(L"/x " + Quoted(newer_)), 0);
  EXPECT_FALSE(fs::exists(InstallFolder()));

  ASSERT_EQ(Msiexec(L"/i " + Quoted(current_) + L" LAUNCH=0"), 0);
  EXPECT_TRUE(RunEntry() == Quoted(InstallFolder() / L"korvel_ai_hid_plugin.exe")) << "AUTOSTART defaults to 1";
  ASSERT_EQ(Msiexec(L"/x " + Quoted(current_)), 0);
  EXPECT_FALSE(RunEntry().has_value());
}

}  // namespace
