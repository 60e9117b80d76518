// Windows only: the case and OEM conversions, which go through kernel32, give
// the very bytes of the USER32 calls the tool used before, in the code page
// of the locale the test runs under (CTest runs it under 1252, 1250 and 932).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace {

bool DoubleByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

// Every byte from 1 to 255 that stands for a character on its own.
std::string SingleByteCharacters() {
  std::string text;
  for (int byte = 1; byte < 256; ++byte) {
    if (!IsDBCSLeadByte(static_cast<BYTE>(byte))) text += static_cast<char>(byte);
  }
  return text;
}

std::string Utf8FromAnsi(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  return platform::Utf8FromUtf16(std::u16string(wide.begin(), wide.begin() + length));
}

// What WriteStandardErrorOem writes, caught in a file.
std::string StandardErrorOf(const std::string& text) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, folder);
  GetTempFileNameW(folder, L"lem", 0, name);
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE kept = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  platform::WriteStandardErrorOem(text);
  SetStdHandle(STD_ERROR_HANDLE, kept);
  std::string written(text.size() * 2 + 16, '\0');
  DWORD got = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  ReadFile(file, written.data(), static_cast<DWORD>(written.size()), &got, nullptr);
  CloseHandle(file);
  written.resize(got);
  return written;
}

TEST(CaseConversion, SameBytesAsUser32) {
  if (DoubleByteCodePage()) {
    // Only the ASCII letters change; a double-byte character stays whole even
    // where its second byte is a letter (0x83 0x41 is katakana A in 932).
    EXPECT_EQ(platform::LowerAnsi("Film \x83\x41 ABC"), "film \x83\x41 abc");
    EXPECT_EQ(platform::UpperAnsi("Film \x83\x61 abc"), "FILM \x83\x61 ABC");
    return;
  }
  const std::string all = SingleByteCharacters();
  std::string lower = all;
  std::string upper = all;
  CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
  CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
  EXPECT_EQ(platform::LowerAnsi(all), lower) << "code page " << GetACP();
  EXPECT_EQ(platform::UpperAnsi(all), upper) << "code page " << GetACP();
  // The code page's accented letters change too (É is 0xC9 in 1250 and 1252).
  EXPECT_EQ(platform::LowerAnsi("\xc9"), "\xe9");
}

TEST(OemConversion, SameBytesAsUser32) {
  // The failure report comes in UTF-8; for every character of the ANSI code
  // page the OEM bytes are those CharToOemBuffA made of the ANSI text.
  std::string ansi = SingleByteCharacters();
  if (DoubleByteCodePage()) ansi += "\x93\xfa\x96\x7b \x83\x41";  // Japanese in 932
  std::string oem(ansi.size(), '\0');
  CharToOemBuffA(ansi.data(), oem.data(), static_cast<DWORD>(ansi.size()));
  EXPECT_EQ(StandardErrorOf(Utf8FromAnsi(ansi)), oem) << "code pages " << GetACP() << ", " << GetOEMCP();
}

// Another program's handle is a passing condition, to be waited for; a
// read-only file or a folder in the way is not.
TEST(FileErrors, BusyOnlyWhileAnotherProgramHoldsTheFile) {
  wchar_t folder[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring base = std::wstring(folder) + L"lemezolv-busy-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring held = base + L".out";
  const std::wstring read_only = base + L".ro";
  const std::wstring in_the_way = base + L".dir";
  const auto utf8 = [](const std::wstring& wide) {
    return platform::Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
  };
  for (const std::wstring& name : {held, read_only}) {
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW(in_the_way.c_str(), nullptr);
  const auto place_of = [&utf8](const std::wstring& path) {
    std::vector<platform::LinkFacts> links;
    return *platform::FindPlace(utf8(path), links);
  };
  // A scanner's open: others may read, nothing more.
  const HANDLE scanner =
      CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  const platform::Place place = place_of(held);
  const auto open_held = platform::OpenEarlier(place);
  EXPECT_FALSE(open_held);
  EXPECT_TRUE(open_held.error.busy) << open_held.error.code;
  auto made = platform::CreateNamed(place, "lemezolv-busy-" + std::to_string(GetCurrentProcessId()) + ".tmp");
  ASSERT_TRUE(made);
  platform::Temporary temporary = *made;
  const auto moved = platform::MoveTemporary(place, temporary);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(moved.error.busy) << moved.error.code;
  CloseHandle(scanner);
  EXPECT_TRUE(platform::MoveTemporary(place, temporary));
  // Under Wine run by root the read-only attribute (mode 0444) does not
  // keep the file from being opened for writing: nothing to show there.
  const auto open_read_only = platform::OpenEarlier(place_of(read_only));
  if (open_read_only) {
    platform::CloseFile((**open_read_only.value).handle);
  } else {
    EXPECT_FALSE(open_read_only.error.busy) << open_read_only.error.code;
  }
  const auto open_folder = platform::OpenEarlier(place_of(in_the_way));
  EXPECT_FALSE(open_folder);
  EXPECT_FALSE(open_folder.error.busy) << open_folder.error.code;
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(held.c_str());
  DeleteFileW(read_only.c_str());
  RemoveDirectoryW(in_the_way.c_str());
}

}  // namespace
