#include "win/grab/duplication.h"

#include <dxgi1_5.h>

#include <cstring>

#include "win/base/error.h"

namespace tessivo::win {
namespace {

Error failed(HRESULT hr) { return hresult_error(hr); }

// The first output attached to the desktop that holds the whole region, with its adapter.
Result<std::pair<ComPtr<IDXGIAdapter1>, ComPtr<IDXGIOutput>>> output_holding(
    const IntRect& region) {
  ComPtr<IDXGIFactory1> factory;
  if (const HRESULT hr = CreateDXGIFactory1(IID_PPV_ARGS(&factory)); FAILED(hr)) {
    return std::unexpected(failed(hr));
  }
  ComPtr<IDXGIAdapter1> adapter;
  for (UINT a = 0; factory->EnumAdapters1(a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a) {
    ComPtr<IDXGIOutput> output;
    for (UINT o = 0; adapter->EnumOutputs(o, &output) != DXGI_ERROR_NOT_FOUND; ++o) {
      DXGI_OUTPUT_DESC desc{};
      if (FAILED(output->GetDesc(&desc)) || !desc.AttachedToDesktop) continue;
      const RECT& r = desc.DesktopCoordinates;
      if (region.left >= r.left && region.top >= r.top && region.right <= r.right &&
          region.bottom <= r.bottom) {
        return std::pair{adapter, output};
      }
    }
  }
  return fail("no screen holds the whole region");
}

}  // namespace

Result<ComPtr<IDXGIOutputDuplication>> duplicate_output(ID3D11Device* device, IDXGIOutput* output) {
  ComPtr<IDXGIOutputDuplication> duplication;
  ComPtr<IDXGIOutput5> output5;
  if (SUCCEEDED(output->QueryInterface(IID_PPV_ARGS(&output5)))) {
    const DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM;
    if (const HRESULT hr = output5->DuplicateOutput1(device, 0, 1, &format, &duplication);
        FAILED(hr)) {
      return std::unexpected(failed(hr));
    }
  } else {
    ComPtr<IDXGIOutput1> output1;
    HRESULT hr = output->QueryInterface(IID_PPV_ARGS(&output1));
    if (SUCCEEDED(hr)) hr = output1->DuplicateOutput(device, &duplication);
    if (FAILED(hr)) return std::unexpected(failed(hr));
  }
  DXGI_OUTDUPL_DESC desc{};
  duplication->GetDesc(&desc);
  if (desc.Rotation != DXGI_MODE_ROTATION_UNSPECIFIED &&
      desc.Rotation != DXGI_MODE_ROTATION_IDENTITY) {
    return fail("the screen is turned");
  }
  return duplication;
}

Result<std::unique_ptr<DesktopDuplication>> DesktopDuplication::create(const IntRect& region,
                                                                       const GdiCanvas& canvas) {
  auto found = output_holding(region);
  if (!found) return std::unexpected(found.error());
  auto& [adapter, output] = *found;
  std::unique_ptr<DesktopDuplication> d(new DesktopDuplication(canvas));
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  if (const HRESULT hr = D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                           D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 2,
                                           D3D11_SDK_VERSION, &d->device_, nullptr, &d->context_);
      FAILED(hr)) {
    return std::unexpected(failed(hr));
  }
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = UINT(canvas.width());
  desc.Height = UINT(canvas.height());
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (const HRESULT hr = d->device_->CreateTexture2D(&desc, nullptr, &d->staging_); FAILED(hr)) {
    return std::unexpected(failed(hr));
  }
  DXGI_OUTPUT_DESC out{};
  output->GetDesc(&out);
  const RECT& o = out.DesktopCoordinates;
  d->source_box_ = {UINT(region.left - o.left),  UINT(region.top - o.top),    0,
                    UINT(region.right - o.left), UINT(region.bottom - o.top), 1};
  d->output_ = output;
  if (auto made = d->make_duplication(); !made) return std::unexpected(made.error());
  auto first = acquire_frame(*d, 300);
  if (!first) return std::unexpected(first.error());
  if (!*first) return fail("no picture of the screen came within 300 ms");
  return d;
}

Result<void> DesktopDuplication::make_duplication() {
  auto made = duplicate_output(device_.Get(), output_.Get());
  if (!made) return std::unexpected(made.error());
  duplication_ = std::move(*made);
  return {};
}

Result<Acquired> DesktopDuplication::acquire_next(uint32_t timeout_ms) {
  DXGI_OUTDUPL_FRAME_INFO info{};
  ComPtr<IDXGIResource> resource;
  const HRESULT hr = duplication_->AcquireNextFrame(timeout_ms, &info, &resource);
  if (hr == DXGI_ERROR_ACCESS_LOST) return Acquired::AccessLost;
  if (hr == DXGI_ERROR_WAIT_TIMEOUT) return Acquired::Timeout;
  if (FAILED(hr)) return std::unexpected(failed(hr));
  Result<Acquired> result = Acquired::NewFrame;
  ComPtr<ID3D11Texture2D> texture;
  if (const HRESULT got = resource.As(&texture); FAILED(got)) {
    result = std::unexpected(failed(got));
  } else {
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    if (desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM) {
      context_->CopySubresourceRegion(staging_.Get(), 0, 0, 0, 0, texture.Get(), 0, &source_box_);
    } else {
      result = fail("the screen's picture is not of 32-bit BGRA pixels");
    }
  }
  texture.Reset();
  resource.Reset();
  const HRESULT released = duplication_->ReleaseFrame();
  if (result && FAILED(released)) return std::unexpected(failed(released));
  return result;
}

Result<void> DesktopDuplication::read_staging() {
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (const HRESULT hr = context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped); FAILED(hr)) {
    return std::unexpected(failed(hr));
  }
  const std::size_t row = std::size_t(canvas_.width()) * 4;
  const auto* from = static_cast<const uint8_t*>(mapped.pData);
  for (int32_t y = 0; y < canvas_.height(); ++y) {
    std::memcpy(canvas_.pixels() + row * std::size_t(y), from + std::size_t(mapped.RowPitch) * y,
                row);
  }
  context_->Unmap(staging_.Get(), 0);
  return {};
}

void DesktopDuplication::release_all() {
  duplication_.Reset();
  output_.Reset();
  staging_.Reset();
  context_.Reset();
  device_.Reset();
}

}  // namespace tessivo::win
