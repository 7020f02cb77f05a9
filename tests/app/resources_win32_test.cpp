// The resources compiled into Radoz.exe, read back from the program file as the system reads
// them: the main icon in every size, the manifest, and the version information.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "base/wide_text.h"
#include "settings/settings_path.h"

namespace radoz {
namespace {

// The path starts from this test program's own folder, so the working directory does not matter.
std::wstring ProgramFile() {
  return WideFromUtf8(DirectoryPart(ExecutablePath()) + RADOZ_EXE_RELATIVE);
}

// An icon group as the resource holds it.
#pragma pack(push, 2)
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  // The number of the RT_ICON resource that holds the picture. It ends the entry at 14 bytes;
  // without the 2-byte packing the compiler would pad the entry to 16, and every entry after the
  // first would be read from the wrong place.
  WORD id;
};
struct GroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

// Holds the program file open as data for the length of one test. The views that Bytes returns
// point into that mapping, so none may be kept past TearDown.
class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // With these flags the file is mapped for its resources only: none of its code runs and its
    // imports are not loaded.
    m_module = LoadLibraryExW(ProgramFile().c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m_module, nullptr) << "cannot open " << Utf8FromWide(ProgramFile());
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when the assertion in SetUp has failed, and then there is no
    // module to free.
    if (m_module != nullptr) {
      FreeLibrary(m_module);
    }
  }

  // Returns a view of the module's own memory, not a copy; a resource that is not found gives an
  // empty view, which callers meet as a failed size check. The handle from LoadResource needs no
  // release.
  [[nodiscard]] std::string_view Bytes(const wchar_t* name, const wchar_t* type) const {
    const HRSRC found = FindResourceW(m_module, name, type);
    if (found == nullptr) {
      return {};
    }
    const HGLOBAL loaded = LoadResource(m_module, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(m_module, found)};
  }

  HMODULE m_module = nullptr;
};

TEST_F(ResourcesTest, TheMainIconHasEverySizeTheLargestAsPng) {
  const std::string_view group = Bytes(L"MAINICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(GroupHeader));
  GroupHeader header{};
  // Copied out because the view promises no alignment for the struct.
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 5);
  // 6 + 5 * 14 = 76 bytes, with nothing after the last entry.
  ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupEntry));
  constexpr std::array<int, 5> kSizes{256, 48, 32, 24, 16};
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE(kSizes[i]);
    GroupEntry entry{};
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    // 256 is written as 0.
    EXPECT_EQ(entry.width, kSizes[i] % 256);
    EXPECT_EQ(entry.height, kSizes[i] % 256);
    EXPECT_EQ(entry.bitCount, 32);
    // The group holds only descriptions; each picture is a resource of its own, found by the
    // entry's id.
    const std::string_view image = Bytes(MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_EQ(image.size(), entry.bytes);
    if (kSizes[i] == 256) {
      EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    } else {
      BITMAPINFOHEADER bitmap{};
      ASSERT_GE(image.size(), sizeof bitmap);
      // An icon resource has no file header before the bitmap, so the picture starts directly with
      // this structure.
      std::memcpy(&bitmap, image.data(), sizeof bitmap);
      EXPECT_EQ(bitmap.biSize, sizeof bitmap);
      EXPECT_EQ(bitmap.biWidth, kSizes[i]);
      // The colours and the mask below them.
      EXPECT_EQ(bitmap.biHeight, 2 * kSizes[i]);
      EXPECT_EQ(bitmap.biBitCount, 32);
    }
  }
  // The system finds a picture for the small and the large icon of the program file.
  const HICON small = static_cast<HICON>(LoadImageW(m_module, L"MAINICON", IMAGE_ICON, 16, 16, 0));
  EXPECT_NE(small, nullptr);
  // Loaded without LR_SHARED, the icon belongs to the caller.
  DestroyIcon(small);
}

TEST_F(ResourcesTest, TheManifestAsksForCommonControlsSixPerMonitorDpiAndTheInvokersRights) {
  const std::string_view manifest =
      Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST, for a process
  ASSERT_FALSE(manifest.empty());
  // Matched as plain text, so the order of attributes and the spacing count. The last two start at
  // ">" and leave the opening tag free to carry a namespace.
  for (const char* wanted : {R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
                             R"(level="asInvoker" uiAccess="false")",
                             ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>"}) {
    EXPECT_NE(manifest.find(wanted), std::string_view::npos) << wanted;
  }
}

TEST_F(ResourcesTest, TheVersionIsOneZeroZeroZeroForAnApplication) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(ProgramFile().c_str(), &ignored);
  ASSERT_GT(size, 0U);
  std::string block(size, '\0');
  ASSERT_NE(GetFileVersionInfoW(ProgramFile().c_str(), 0, size, block.data()), FALSE);

  // VerQueryValueW hands out pointers into block, here and below, so block must outlive them and
  // nothing is freed.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_NE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length), FALSE);
  // The high word is the major number and the low word the minor: 0x00010000 is 1.0, and the zero
  // in LS adds .0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U);
  EXPECT_EQ(fixed->dwFileVersionLS, 0U);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
  EXPECT_EQ(fixed->dwProductVersionLS, 0U);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  // Only the bits set in the mask are valid, so the others are left out of the comparison.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0U);

  WORD* translation = nullptr;
  ASSERT_NE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &length),
            FALSE);
  // The length is in bytes here: exactly one pair of language and code page.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0409);
  // 1252 is 0x04E4; after the language 0x0409 it gives the "040904E4" in the string paths below.
  EXPECT_EQ(translation[1], 1252);

  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    ASSERT_NE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length),
              FALSE);
    EXPECT_EQ(std::wstring(value), L"1.0.0.0");
  }
  // None of the strings a version block often carries.
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"ProductName"}) {
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    EXPECT_EQ(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length),
              FALSE);
  }
}

}  // namespace
}  // namespace radoz
