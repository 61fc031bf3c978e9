// The version details that Explorer's Details tab shows, read back from the
// built program files through the version API: every file carries the
// project's one version number, the product and company names, and its own
// file name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads back the version resource of the program files that lie beside the test executable and
// compares it with constants the build passes in as macros. ProgramFiles lists what to look at,
// two fixed names plus those in PLUGIN_FILES, and the test opens a VersionBlock on each in turn.
// The block loads the raw resource once, and its query methods then look values up inside those
// bytes, so valid() has to be checked before they are used. The binary fields, the translation and
// the text strings are checked separately, because the resource stores them independently.
constexpr wchar_t kProductName[] = L"\u5c9a\u77f3AI\u52a9\u624b";
constexpr wchar_t kCompanyName[] = L"korvel_ai_hid_plugin";

struct VersionedFile {
  std::wstring name;
  DWORD file_type;
  bool description_is_product_name;  // the program itself; the DLLs add what they are
};

// Casts byte by byte without decoding, so the input must be ASCII, as file names and version
// numbers here are.
std::wstring Widen(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c; ++c) wide += static_cast<wchar_t>(*c);
  return wide;
}

// Keeps the trailing backslash so that a file name can be appended directly: "C:\out\t.exe" gives
// "C:\out\".
std::wstring FolderOfThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Owns the bytes of one file's version resource. Pointers from VerQueryValueW, including the one
// Fixed() returns, point into data_, so they must not outlive the block.
class VersionBlock {
 public:
  explicit VersionBlock(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return;
    data_.resize(size);
    // The resize has already made data_ non-empty, so a failed read must clear it or valid() would
    // report true.
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool valid() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
  // The first translation: language in the low word, code page in the high one.
  DWORD Translation() {
    void* value = nullptr;
    UINT length = 0;
    // For this binary value the length is in bytes: one translation is two WORDs, hence 4.
    if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) return 0;
    const auto* words = static_cast<const WORD*>(value);
    return MAKELONG(words[0], words[1]);
  }
  // A text of the simplified-Chinese, UTF-16 string table; "<missing>" when absent.
  std::wstring Text(const wchar_t* key) {
    // The table name is the translation in hex: language 0804, then code page 04b0, which is 1200.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + key;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), path.c_str(), &value, &length)) return L"<missing>";
    // For strings the length counts characters including the terminating null, which is dropped
    // here. The test for zero keeps the unsigned subtraction from wrapping round.
    return std::wstring(static_cast<const wchar_t*>(value), length ? length - 1 : 0);
  }

 private:
  std::vector<std::uint8_t> data_;
};

std::vector<VersionedFile> ProgramFiles() {
  std::vector<VersionedFile> files = {
      {L"korvel_ai_hid_plugin.exe", VFT_APP, true},
      {L"plovren_engine.dll", VFT_DLL, false},
  };
  // The plugin DLLs' names, separated by '|'.
  const std::string list = PLUGIN_FILES;
  // With "a.dll|b.dll", the first pass takes 0 to 5 and moves start to 6; the second finds no '|',
  // so end becomes the size, 11, and start 12 ends the loop. Empty pieces, as from "||" or a
  // trailing '|', are skipped.
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    if (end > start) files.push_back({Widen(list.substr(start, end - start).c_str()), VFT_DLL, false});
    start = end + 1;
  }
  return files;
}

TEST(VersionResourceTest, EveryProgramFileCarriesTheProjectVersion) {
  const std::wstring version = Widen(PROJECT_VERSION_TEXT);
  const std::vector<VersionedFile> files = ProgramFiles();
  // Two entries are fixed, so a third proves that PLUGIN_FILES named at least one DLL.
  ASSERT_GT(files.size(), 2u) << "no plugin DLL named";
  for (const VersionedFile& file : files) {
    SCOPED_TRACE(Narrow(file.name));
    VersionBlock block(FolderOfThisProgram() + file.name);
    ASSERT_TRUE(block.valid()) << "no version resource (error " << GetLastError() << ")";

    const VS_FIXEDFILEINFO* fixed = block.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, so the major number lands in the high word: version 2.5.7
    // gives 0x00020005 here and 0x00070000 below, the fourth part being 0.
    const DWORD high = MAKELONG(PROJECT_VERSION_MINOR, PROJECT_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, PROJECT_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, file.file_type);

    EXPECT_EQ(block.Translation(), MAKELONG(0x0804, 1200));
    EXPECT_TRUE(block.Text(L"FileVersion") == version) << Narrow(block.Text(L"FileVersion"));
    EXPECT_TRUE(block.Text(L"ProductVersion") == version) << Narrow(block.Text(L"ProductVersion"));
    EXPECT_TRUE(block.Text(L"ProductName") == kProductName) << Narrow(block.Text(L"ProductName"));
    EXPECT_TRUE(block.Text(L"CompanyName") == kCompanyName) << Narrow(block.Text(L"CompanyName"));
    EXPECT_TRUE(block.Text(L"OriginalFilename") == file.name) << Narrow(block.Text(L"OriginalFilename"));
    const std::wstring description = block.Text(L"FileDescription");
    if (file.description_is_product_name) {
      EXPECT_TRUE(description == kProductName) << Narrow(description);
    } else {
      // rfind with position 0 can match only at the start, so this is a prefix test. The size
      // check after it then requires further text behind the product name.
      EXPECT_EQ(description.rfind(kProductName, 0), 0u) << Narrow(description);
      EXPECT_GT(description.size(), std::wstring(kProductName).size()) << "a DLL says what it is";
    }
  }
}

}  // namespace
