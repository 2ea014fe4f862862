// What the built programs say of themselves, read back from their .exe files
// as Explorer, SmartScreen and the loader read them: the version information
// (product, version, a Russian description), the icon, and the manifest
// (rights of the user who starts them, UTF-8, per-monitor DPI awareness for
// the window).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KavriVersion.h"
#include "platform/win32/Wide.h"

namespace kavri::test {
namespace {

using kerba::win32::Narrow;

// The programs lie beside this test program.
std::wstring ProgramPath(const std::string& name) {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return self.substr(0, self.find_last_of(L'\\') + 1) + kerba::win32::Widen(name);
}

struct TVersionInfo {
  std::vector<char> block;
  VS_FIXEDFILEINFO* fixed = nullptr;

  // A value of the string table, "" when there is none.
  std::string Value(const char* language, const wchar_t* name) {
    const std::wstring path =
        L"\\StringFileInfo\\" + kerba::win32::Widen(language) + L"\\" + std::wstring(name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return "";
    return Narrow(std::wstring(static_cast<const wchar_t*>(value), length - 1));
  }
};

TVersionInfo ReadVersionInfo(const std::wstring& program) {
  TVersionInfo info;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) return info;
  info.block.resize(size);
  if (!GetFileVersionInfoW(program.c_str(), 0, size, info.block.data())) return {};
  UINT length = 0;
  VerQueryValueW(info.block.data(), L"\\", reinterpret_cast<void**>(&info.fixed), &length);
  return info;
}

// The program's own manifest (resource 1 of type 24), "" without one.
std::string ReadManifest(HMODULE program) {
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (found == nullptr) return "";
  const HGLOBAL loaded = LoadResource(program, found);
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(program, found));
}

struct TProgram {
  const char* name;
  const char* description;
  bool window;
};

class ProgramResourcesTest : public ::testing::TestWithParam<TProgram> {};

TEST_P(ProgramResourcesTest, VersionIconAndManifestAreThere) {
  const TProgram& p = GetParam();
  const std::wstring path = ProgramPath(p.name);
  TVersionInfo info = ReadVersionInfo(path);
  ASSERT_FALSE(info.block.empty()) << "no version information in " << p.name;
  ASSERT_NE(info.fixed, nullptr);

  // The version of --help and of the package, in the numbers Explorer sorts by.
  const std::string version = kKavriVersion;
  const std::string numbers = std::to_string(HIWORD(info.fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(info.fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(info.fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, version);
  EXPECT_EQ(info.fixed->dwProductVersionMS, info.fixed->dwFileVersionMS);

  // The strings in Russian (0x0419) and UTF-16 (1200), as the translation says.
  DWORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(LOWORD(*translation), 0x0419);
  EXPECT_EQ(HIWORD(*translation), 1200);
  EXPECT_EQ(info.Value("041904B0", L"ProductName"), "Перенос каталога Kavri 2.x в Kavri 3.x");
  EXPECT_EQ(info.Value("041904B0", L"FileDescription"), p.description);
  EXPECT_EQ(info.Value("041904B0", L"FileVersion"), version);
  EXPECT_EQ(info.Value("041904B0", L"ProductVersion"), version);
  EXPECT_EQ(info.Value("041904B0", L"OriginalFilename"), std::string(p.name));
  EXPECT_EQ(info.Value("041904B0", L"CompanyName"), "") << "company-neutral";

  const HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  // The icon Explorer shows: the first icon group, in the sizes it asks for.
  EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr) << "no icon";
  for (int size : {16, 32, 48, 256}) {
    const HANDLE icon = LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
  }
  const std::string manifest = ReadManifest(program);
  FreeLibrary(program);
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos);
  EXPECT_EQ(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>") != std::string::npos, p.window);
  EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls") != std::string::npos, p.window);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramResourcesTest,
    ::testing::Values(TProgram{"delmoconv2xto3x.exe", "Перенос каталога Kavri 2.x в Kavri 3.x", true},
                      TProgram{"delmoconv2xto3x-cli.exe", "Перенос каталога Kavri 2.x в Kavri 3.x из командной строки",
                               false},
                      TProgram{"kerbatool.exe", "Просмотр, выгрузка, поиск и создание файлов таблиц KerbaDB", false}),
    [](const ::testing::TestParamInfo<TProgram>& info) {
      std::string name = info.param.name;
      name = name.substr(0, name.find('.'));
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace kavri::test
