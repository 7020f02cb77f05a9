#include "chart/win32/clipboard_copy.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "chart/picture_file.h"
#include "chart/raster/span_raster.h"

namespace chart::win32 {

namespace {

// Another program may have the clipboard open for a moment: tries again this often, this far
// apart.
constexpr int kOpenTries = 10;
constexpr DWORD kOpenPause = 10;  // ms

// Global memory that the clipboard has not taken over yet.
struct GlobalFreer final {
  void operator()(void* memory) const noexcept { ::GlobalFree(memory); }
};
using GlobalMemory = std::unique_ptr<void, GlobalFreer>;

// Movable global memory holding `bytes`, which the clipboard takes over; null where there is
// none.
[[nodiscard]] GlobalMemory GlobalCopy(const void* bytes, std::size_t count) noexcept {
  GlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, count));
  void* target = memory ? ::GlobalLock(memory.get()) : nullptr;
  if (target == nullptr) {
    return nullptr;
  }
  std::memcpy(target, bytes, count);
  ::GlobalUnlock(memory.get());
  return memory;
}

[[nodiscard]] GlobalMemory GlobalCopyOrThrow(const std::vector<std::uint8_t>& bytes) {
  GlobalMemory memory = GlobalCopy(bytes.data(), bytes.size());
  if (!memory) {
    throw std::bad_alloc();
  }
  return memory;
}

// The clipboard open for the time of a copy.
class OpenClipboard final {
 public:
  OpenClipboard(HWND owner, int tries) noexcept {
    for (int i = 0; i < tries && !m_open; ++i) {
      m_open = ::OpenClipboard(owner) != FALSE;
      if (!m_open && i + 1 < tries) {
        ::Sleep(kOpenPause);
      }
    }
  }
  ~OpenClipboard() {
    if (m_open) {
      ::CloseClipboard();
    }
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  [[nodiscard]] bool IsOpen() const noexcept { return m_open; }

 private:
  bool m_open = false;
};

// Hands `memory` to the open clipboard as `format`, which then owns it; where the clipboard
// refuses it, `memory` keeps it.
void Hand(UINT format, GlobalMemory& memory) noexcept {
  if (::SetClipboardData(format, memory.get()) != nullptr) {
    static_cast<void>(memory.release());
  }
}

}  // namespace

struct ClipboardCopy::Data {
  HWND owner;
  // The text in global memory once written, until the clipboard takes it; null where the
  // system had no memory for it. Written by `writer`, read once it has ended.
  GlobalMemory text;
  // Last, so that it goes first: a copy given up while its text is written stops the writing.
  std::jthread writer;
};

ClipboardCopy::ClipboardCopy(HWND owner, PointsCopy points) : m_data(std::make_unique<Data>()) {
  m_data->owner = owner;
  m_data->writer =
      std::jthread([data = m_data.get(), points = std::move(points)](const std::stop_token& stop) {
        try {
          std::u16string text = radoz::Utf8ToUtf16(points.Text(LineEnd::kCrLf, stop));
          text.push_back(u'\0');
          if (!stop.stop_requested()) {
            data->text = GlobalCopy(text.data(), text.size() * sizeof(char16_t));
          }
        } catch (const std::bad_alloc&) {  // no text: a paste finds none
        }
      });
}

// The writer, the first of Data's members to go, is stopped and ended before the text goes.
ClipboardCopy::~ClipboardCopy() = default;

std::unique_ptr<ClipboardCopy> ClipboardCopy::Put(HWND owner, const SpanRaster& picture,
                                                  PointsCopy points) {
  GlobalMemory dib = GlobalCopyOrThrow(EncodeDib(picture));
  GlobalMemory png = GlobalCopyOrThrow(EncodePng(picture));
  std::unique_ptr<ClipboardCopy> copy(new ClipboardCopy(owner, std::move(points)));
  const OpenClipboard clipboard(owner, kOpenTries);
  if (!clipboard.IsOpen() || ::EmptyClipboard() == FALSE) {
    return nullptr;
  }
  Hand(CF_DIB, dib);
  const UINT pngFormat = ::RegisterClipboardFormatW(kPngFormatName);
  if (pngFormat != 0) {
    Hand(pngFormat, png);
  }
  ::SetClipboardData(CF_UNICODETEXT, nullptr);  // given when asked for
  return copy;
}

void ClipboardCopy::Render(UINT format) noexcept {
  Data& d = *m_data;
  if (format != CF_UNICODETEXT) {
    return;
  }
  if (d.writer.joinable()) {
    d.writer.join();
  }
  // Once handed, the text is the clipboard's: a second request finds none here.
  if (d.text) {
    Hand(CF_UNICODETEXT, d.text);
  }
}

void ClipboardCopy::RenderAll() noexcept {
  const OpenClipboard clipboard(m_data->owner, 1);
  if (clipboard.IsOpen() && ::GetClipboardOwner() == m_data->owner) {
    Render(CF_UNICODETEXT);
  }
}

}  // namespace chart::win32
