// Encoded files read back by Windows' own image decoder (WIC), in every band count.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "../image/png_reading.h"
#include "image/png.h"

namespace tessivo {
namespace {

using Microsoft::WRL::ComPtr;

struct WicPicture {
  UINT width = 0, height = 0;
  WICPixelFormatGUID format{};
  std::vector<uint8_t> pixels;  // as the decoder hands them out, rows packed
};

// The first frame of the PNG in `png` as WIC decodes it, or the failing call's HRESULT.
HRESULT decode_with_wic(const std::vector<uint8_t>& png, WicPicture& picture) {
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  ComPtr<IWICStream> stream;
  if (FAILED(hr = factory->CreateStream(&stream))) return hr;
  hr = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), DWORD(png.size()));
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                        &decoder);
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(hr = decoder->GetFrame(0, &frame))) return hr;
  if (FAILED(hr = frame->GetSize(&picture.width, &picture.height))) return hr;
  if (FAILED(hr = frame->GetPixelFormat(&picture.format))) return hr;
  const UINT stride = picture.width * 3;
  picture.pixels.assign(std::size_t{stride} * picture.height, 0);
  return frame->CopyPixels(nullptr, stride, UINT(picture.pixels.size()), picture.pixels.data());
}

// The image's pixels as blue, green, red: how WIC hands out 24-bit PNG pixels.
std::vector<uint8_t> expected_bgr(const Image& image) {
  std::vector<uint8_t> bgr;
  for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
    bgr.insert(bgr.end(), image.pixels.begin() + i, image.pixels.begin() + i + 3);
  }
  return bgr;
}

class EncodePngReadByWic : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override { CoUninitialize(); }

  static void expect_read_exactly(const Image& image, const std::vector<uint8_t>& png) {
    WicPicture picture;
    const HRESULT hr = decode_with_wic(png, picture);
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    EXPECT_EQ(picture.width, image.width);
    EXPECT_EQ(picture.height, image.height);
    EXPECT_TRUE(IsEqualGUID(picture.format, GUID_WICPixelFormat24bppBGR));
    EXPECT_EQ(picture.pixels, expected_bgr(image));
  }
};

TEST_F(EncodePngReadByWic, EveryBandCountIsReadExactly) {
  for (const test::BandCase& c : test::band_cases()) {
    for (const uint32_t bands : test::band_counts) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(bands) + " bands");
      const auto png = encode_png_in_bands(c.image, bands);
      ASSERT_TRUE(png.has_value()) << png.error().text();
      expect_read_exactly(c.image, *png);
    }
  }
}

TEST_F(EncodePngReadByWic, AScreenSizedPictureInTheDefaultBandsIsReadExactly) {
  const Image image = test::mixed_image(1920, 1080, 31);
  const auto png = encode_png(image);
  ASSERT_TRUE(png.has_value()) << png.error().text();
  expect_read_exactly(image, *png);
}

TEST_F(EncodePngReadByWic, ADamagedFileIsRefused) {
  // The checks above only count if the decoder does look at the data.
  const Image image = test::mixed_image(300, 600, 32);
  auto png = *encode_png_in_bands(image, 3);
  png[png.size() / 2] ^= 0x40;
  WicPicture picture;
  EXPECT_TRUE(FAILED(decode_with_wic(png, picture)) || picture.pixels != expected_bgr(image));
}

}  // namespace
}  // namespace tessivo
