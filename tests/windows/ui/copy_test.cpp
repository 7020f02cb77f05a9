// Ctrl+C and Ctrl+Insert on Radoz.exe's chart, pressed as a user presses them (SendInput, to
// the window that has the focus) and the clipboard read back from this process, as another
// program's paste reads it: the formats offered, the text against radoz-points.exe's points of
// the same run, the bitmap's size against the chart's, the PNG against the bitmap.
#include <gtest/gtest.h>
#include <objidl.h>
#include <windows.h>
// After windows.h and objidl.h, which it needs.
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "radoz_run.h"
#include "tool_run.h"

namespace radoz::ui_test {
namespace {

constexpr const wchar_t* kPngFormat = L"PNG";

std::string Settings(const char* period, const char* resolution) {
  return std::string("[Param]\r\nPeriod=") + period + "\r\nResolution=" + resolution +
         "\r\nMin=1\r\nMax=2\r\n";
}

// A key pressed and released with Ctrl held, through the system's input as a keyboard's.
void PressWithControl(WORD key) {
  std::vector<INPUT> inputs;
  for (const auto [vk, up] :
       {std::pair<WORD, bool>{VK_CONTROL, false}, {key, false}, {key, true}, {VK_CONTROL, true}}) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (vk == VK_INSERT ? KEYEVENTF_EXTENDEDKEY : 0);
    inputs.push_back(input);
  }
  ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
}

// What the clipboard holds, read with it open.
struct Clipboard {
  HWND owner = nullptr;
  std::vector<UINT> formats;
  std::optional<std::wstring> text;
  std::vector<std::uint8_t> dib;
  std::vector<std::uint8_t> png;
};

std::vector<std::uint8_t> Bytes(UINT format) {
  const HANDLE data = ::GetClipboardData(format);
  if (data == nullptr) {
    return {};
  }
  const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(data));
  std::vector<std::uint8_t> out(bytes, bytes + ::GlobalSize(data));
  ::GlobalUnlock(data);
  return out;
}

std::optional<Clipboard> ReadClipboard() {
  if (::OpenClipboard(nullptr) == FALSE) {
    return std::nullopt;
  }
  Clipboard read;
  read.owner = ::GetClipboardOwner();
  for (UINT format = ::EnumClipboardFormats(0); format != 0;
       format = ::EnumClipboardFormats(format)) {
    read.formats.push_back(format);
  }
  if (const HANDLE text = ::GetClipboardData(CF_UNICODETEXT)) {
    read.text = std::wstring(static_cast<const wchar_t*>(::GlobalLock(text)));
    ::GlobalUnlock(text);
  }
  read.dib = Bytes(CF_DIB);
  read.png = Bytes(::RegisterClipboardFormatW(kPngFormat));
  ::CloseClipboard();
  return read;
}

// Empties the clipboard, presses Ctrl with `key` and waits for the chart to own it.
std::optional<Clipboard> Copy(HWND chart, WORD key) {
  EXPECT_TRUE(WaitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }));
  ::EmptyClipboard();
  ::CloseClipboard();
  PressWithControl(key);
  if (!WaitUntil([&] { return ::GetClipboardOwner() == chart; })) {
    ADD_FAILURE() << "the chart did not take the clipboard";
    return std::nullopt;
  }
  std::optional<Clipboard> read;
  EXPECT_TRUE(WaitUntil([&] { return (read = ReadClipboard()).has_value(); }));
  return read;
}

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The clipboard's lines, each ended by CR LF; a last line without its end fails.
std::vector<std::string> Lines(const std::wstring& text) {
  const std::string all = Utf8FromWide(text);
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < all.size();) {
    const std::size_t at = all.find("\r\n", from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << all.substr(from);
      break;
    }
    lines.push_back(all.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

// radoz-points.exe's values of a run, as it writes them.
std::vector<std::string> RunValues(const char* period, const char* resolution,
                                   const test::TempDir& dir) {
  const fixture::ToolRun run =
      fixture::RunTool(RADOZ_POINTS_RELATIVE, {period, resolution, "1", "2"}, dir);
  EXPECT_EQ(run.exitCode, 0U) << run.err;
  std::vector<std::string> values;
  for (std::size_t from = 0; from < run.out.size();) {
    const std::size_t end = run.out.find('\n', from);
    const std::string line = run.out.substr(from, end - from);
    const std::size_t space = line.find(' ');
    values.push_back(line.substr(space + 1, line.rfind(' ') - space - 1));
    from = end == std::string::npos ? run.out.size() : end + 1;
  }
  return values;
}

// The points a copy lists, against the run's: one after another, from the index of the first;
// how many. The first line that differs fails the test.
std::size_t ExpectListed(const std::vector<std::string>& lines,
                         const std::vector<std::string>& values) {
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) {
    return 0;
  }
  EXPECT_EQ(lines[0], "Index\tHodnota");
  std::size_t first = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t tab = line.find('\t');
    std::size_t index = 0;
    const bool read =
        tab != std::string::npos &&
        std::from_chars(line.data(), line.data() + tab, index).ptr == line.data() + tab;
    if (i == 1) {
      first = index;
    }
    if (!read || index != first + i - 1 || index >= values.size() ||
        line.substr(tab + 1) != values[index]) {
      ADD_FAILURE() << "line " << i << ": " << line << ", the run's point "
                    << (index < values.size() ? values[index] : "none");
      return i - 1;
    }
  }
  return lines.size() - 1;
}

// A PNG decoded by GDI+ to 0xRRGGBB pixels, rows top-down.
std::vector<std::uint32_t> DecodePng(const std::vector<std::uint8_t>& png, SIZE& size) {
  std::vector<std::uint32_t> pixels;
  IStream* stream = ::SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
  if (stream == nullptr) {
    return pixels;
  }
  {
    Gdiplus::Bitmap image(stream);
    if (image.GetLastStatus() == Gdiplus::Ok) {
      size = {static_cast<LONG>(image.GetWidth()), static_cast<LONG>(image.GetHeight())};
      for (LONG y = 0; y < size.cy; ++y) {
        for (LONG x = 0; x < size.cx; ++x) {
          Gdiplus::Color color;
          image.GetPixel(x, y, &color);
          pixels.push_back(color.GetValue() & 0xffffffU);
        }
      }
    }
  }
  stream->Release();
  return pixels;
}

// A CF_DIB's pixels as 0xRRGGBB, rows top-down: 24 bits, bottom-up, as the program writes it.
std::vector<std::uint32_t> DibPixels(const std::vector<std::uint8_t>& dib, SIZE size) {
  std::vector<std::uint32_t> pixels;
  const std::size_t row = (static_cast<std::size_t>(size.cx) * 3 + 3) / 4 * 4;
  for (LONG y = 0; y < size.cy; ++y) {
    const std::size_t start = 40 + row * static_cast<std::size_t>(size.cy - 1 - y);
    for (LONG x = 0; x < size.cx; ++x) {
      const std::uint8_t* p = dib.data() + start + 3 * static_cast<std::size_t>(x);
      pixels.push_back(static_cast<std::uint32_t>(p[0] | p[1] << 8U | p[2] << 16U));
    }
  }
  return pixels;
}

class CopyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&s_gdiplus, &input, nullptr), Gdiplus::Ok);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_gdiplus); }

  // Starts Radoz.exe on that run and waits for the focus on its chart.
  HWND Start(RadozRun& run) {
    run.Start();
    const HWND main = run.WaitForMainWindow();
    if (main == nullptr) {
      return nullptr;
    }
    const std::vector<HWND> controls = Children(main);
    const HWND chart = controls.size() > kChart ? controls[kChart] : nullptr;
    EXPECT_EQ(ClassOf(chart), L"RadozChart");
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.ThreadId()) == chart; }));
    return chart;
  }

  static ULONG_PTR s_gdiplus;
};

ULONG_PTR CopyTest::s_gdiplus = 0;

TEST_F(CopyTest, CopiesThePictureAndThePointsInView) {
  RadozRun run(Settings("2", "100"));
  const HWND chart = Start(run);
  ASSERT_NE(chart, nullptr);
  const std::vector<std::string> values = RunValues("2", "100", run.Folder());
  ASSERT_EQ(values.size(), 201U);

  for (const WORD key : {WORD{'C'}, WORD{VK_INSERT}}) {
    SCOPED_TRACE(key);
    const std::optional<Clipboard> copy = Copy(chart, key);
    ASSERT_TRUE(copy);
    const UINT png = ::RegisterClipboardFormatW(kPngFormat);
    for (const UINT format : {UINT{CF_DIB}, png, UINT{CF_UNICODETEXT}}) {
      EXPECT_NE(std::find(copy->formats.begin(), copy->formats.end(), format), copy->formats.end())
          << format;
    }
    ASSERT_TRUE(copy->text);
    EXPECT_EQ(ExpectListed(Lines(*copy->text), values), 201U);

    // The bitmap: the chart's client area in device pixels, 24 bits, bottom-up.
    ASSERT_GE(copy->dib.size(), 40U);
    const SIZE client = ClientSizeOf(chart);
    const SIZE size{static_cast<LONG>(Word(copy->dib, 4)), static_cast<LONG>(Word(copy->dib, 8))};
    EXPECT_EQ(size.cx, client.cx);
    EXPECT_EQ(size.cy, client.cy);
    EXPECT_EQ(Word(copy->dib, 12), 1U | 24U << 16U);
    const std::size_t row = (static_cast<std::size_t>(size.cx) * 3 + 3) / 4 * 4;
    ASSERT_EQ(copy->dib.size(), 40 + row * static_cast<std::size_t>(size.cy));
    const std::vector<std::uint32_t> pixels = DibPixels(copy->dib, size);
    // The PNG, read by another decoder, holds the same pixels.
    SIZE pngSize{};
    EXPECT_EQ(DecodePng(copy->png, pngSize), pixels);
    EXPECT_EQ(pngSize.cx, size.cx);
    EXPECT_EQ(pngSize.cy, size.cy);
    // The curve is red and there; the edge, where the focus frame stands on the screen, is the
    // face all round.
    const auto red = [](std::uint32_t p) {
      return (p >> 16U) > 180 && ((p >> 8U) & 0xffU) < 150 && (p & 0xffU) < 150;
    };
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), red), 200);
    const std::uint32_t face = pixels.front();
    for (LONG x = 0; x < size.cx; ++x) {
      for (const LONG y : {LONG{1}, size.cy - 2}) {
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * size.cx + x)], face) << x << "," << y;
      }
    }
  }
  // The text, given when first asked for, is handed over before the program ends: the copy
  // outlives it.
  const std::optional<Clipboard> before = ReadClipboard();
  EXPECT_EQ(run.Close(), 0U);
  const std::optional<Clipboard> after = ReadClipboard();
  ASSERT_TRUE(before && after && after->text);
  EXPECT_EQ(after->text, before->text);
  EXPECT_EQ(after->dib, before->dib);
  EXPECT_EQ(after->png, before->png);
}

TEST_F(CopyTest, TheTextOfACopyNeverPastedOutlivesTheProgram) {
  RadozRun run(Settings("2", "100"));
  const HWND chart = Start(run);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(WaitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }));
  ::EmptyClipboard();
  ::CloseClipboard();
  PressWithControl('C');
  ASSERT_TRUE(WaitUntil([&] { return ::GetClipboardOwner() == chart; }));
  EXPECT_EQ(run.Close(), 0U);
  const std::optional<Clipboard> after = ReadClipboard();
  ASSERT_TRUE(after && after->text);
  EXPECT_EQ(ExpectListed(Lines(*after->text), RunValues("2", "100", run.Folder())), 201U);
}

TEST_F(CopyTest, AZoomCopiesThePointsInViewAndTooManySayHowMany) {
  RadozRun run(Settings("12", "100000"));
  const HWND chart = Start(run);
  ASSERT_NE(chart, nullptr);
  const std::optional<Clipboard> all = Copy(chart, 'C');
  ASSERT_TRUE(all && all->text);
  const std::vector<std::string> lines = Lines(*all->text);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0],
            "Graf zobrazuje 1\u00a0200\u00a0001 bodů. Jako text se zkopírují, až jich po "
            "přiblížení bude nejvýše 1\u00a0048\u00a0575.");
  EXPECT_FALSE(all->dib.empty());
  EXPECT_FALSE(all->png.empty());

  // A left drag across a fifth of the chart, down and to the right, zooms in.
  const SIZE client = ClientSizeOf(chart);
  const auto at = [&](int percentX, int percentY) {
    return MAKELPARAM(client.cx * percentX / 100, client.cy * percentY / 100);
  };
  ::PostMessageW(chart, WM_MOUSEMOVE, 0, at(45, 30));
  ::PostMessageW(chart, WM_LBUTTONDOWN, MK_LBUTTON, at(45, 30));
  ::PostMessageW(chart, WM_MOUSEMOVE, MK_LBUTTON, at(55, 50));
  ::PostMessageW(chart, WM_MOUSEMOVE, MK_LBUTTON, at(65, 70));
  ::PostMessageW(chart, WM_LBUTTONUP, 0, at(65, 70));
  const std::optional<Clipboard> zoomed = Copy(chart, 'C');
  ASSERT_TRUE(zoomed && zoomed->text);
  const std::size_t listed =
      ExpectListed(Lines(*zoomed->text), RunValues("12", "100000", run.Folder()));
  EXPECT_GT(listed, 1000U);
  EXPECT_LT(listed, 1'200'001U / 3);
  EXPECT_EQ(run.Close(), 0U);
}

}  // namespace
}  // namespace radoz::ui_test
