#include "video/sample_io.h"

#include "text/text.h"

namespace tessivo {

Error media_foundation_missing() {
  constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001u);  // E_NOTIMPL
  return Error::platform(kNotImplemented,
                         translate("This edition of Windows has no Media Feature Pack"));
}

}  // namespace tessivo
