#pragma once
// The graphics card's desktop duplication of the monitor that holds the region: the region's
// box copied into a CPU-readable staging texture of the video's size once per new desktop
// frame, and read back into the frame canvas.

#include <d3d11.h>
#include <dxgi1_2.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>

#include "base/error.h"
#include "base/rect.h"
#include "record/capture_source.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {

using Microsoft::WRL::ComPtr;

// DuplicateOutput1 with the one format where the output offers it, else DuplicateOutput; a
// turned monitor is refused.
Result<ComPtr<IDXGIOutputDuplication>> duplicate_output(ID3D11Device* device, IDXGIOutput* output);

class DesktopDuplication final : public DuplicationPort {
 public:
  // Everything up to the first frame, which must come within 300 ms.
  static Result<std::unique_ptr<DesktopDuplication>> create(const IntRect& region,
                                                            const GdiCanvas& canvas);

  bool has_duplication() const override { return duplication_ != nullptr; }
  Result<void> make_duplication() override;
  void drop_duplication() override { duplication_.Reset(); }
  Result<Acquired> acquire_next(uint32_t timeout_ms) override;
  Result<void> read_staging() override;
  void release_all() override;

 private:
  explicit DesktopDuplication(const GdiCanvas& canvas) : canvas_(canvas) {}

  const GdiCanvas& canvas_;
  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  ComPtr<ID3D11Texture2D> staging_;
  ComPtr<IDXGIOutput> output_;
  ComPtr<IDXGIOutputDuplication> duplication_;
  D3D11_BOX source_box_{};
};

}  // namespace tessivo::win
