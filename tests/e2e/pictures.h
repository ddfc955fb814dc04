#pragma once
// Pictures as another program finds them: the clipboard's CF_DIB, and a PNG file decoded by
// Windows' own codecs (WIC), which are not the program's.

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "../support/win_screen.h"
#include "image/image.h"

namespace tessivo::e2e {

struct ClipboardDib {
  BITMAPINFOHEADER header{};
  std::size_t size = 0;  // of the whole block
  Image picture;         // the rows turned top-down when the header says bottom-up
};

// The CF_DIB on the clipboard now, or none.
inline std::optional<ClipboardDib> clipboard_dib() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<ClipboardDib> dib;
  if (const HANDLE data = GetClipboardData(CF_DIB)) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data));
    const std::size_t size = GlobalSize(data);
    if (bytes && size >= sizeof(BITMAPINFOHEADER)) {
      ClipboardDib d;
      d.size = size;
      std::memcpy(&d.header, bytes, sizeof d.header);
      const int64_t w = d.header.biWidth,
                    h = d.header.biHeight < 0 ? -int64_t{d.header.biHeight} : d.header.biHeight;
      const std::size_t row = std::size_t(w) * 4;
      if (d.header.biBitCount == 32 && w > 0 && size >= d.header.biSize + row * h) {
        d.picture = Image::blank(uint32_t(w), uint32_t(h));
        for (int64_t y = 0; y < h; ++y) {
          const int64_t stored = d.header.biHeight > 0 ? h - 1 - y : y;
          std::memcpy(d.picture.pixels.data() + y * row, bytes + d.header.biSize + stored * row,
                      row);
        }
      }
      dib = std::move(d);
    }
    if (bytes) GlobalUnlock(data);
  }
  CloseClipboard();
  return dib;
}

// Leaves only a text on the clipboard, so that a picture found there later is a new one.
inline bool put_text_on_clipboard() { return test::put_clipboard_text(L"x"); }

// The file's first frame as 32-bit blue, green, red, alpha, through WIC; none when WIC cannot
// read it. The calling thread needs COM.
inline std::optional<Image> decode_with_wic(const std::filesystem::path& file) {
  using Microsoft::WRL::ComPtr;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), &converted))) {
    return std::nullopt;
  }
  UINT w = 0, h = 0;
  if (FAILED(converted->GetSize(&w, &h))) return std::nullopt;
  Image picture = Image::blank(w, h);
  if (FAILED(converted->CopyPixels(nullptr, w * 4, UINT(picture.pixels.size()),
                                   picture.pixels.data()))) {
    return std::nullopt;
  }
  return picture;
}

}  // namespace tessivo::e2e
