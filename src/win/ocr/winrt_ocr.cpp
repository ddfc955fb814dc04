#include "win/ocr/winrt_ocr.h"

#include <roapi.h>
#include <wrl/client.h>

#include <cwchar>
#include <limits>
#include <memory>

#include "win/base/com_handler.h"
#include "win/base/error.h"
#include "win/base/handles.h"
#include "win/base/hstring.h"
#include "win/ocr/ocr_abi.h"
#include "win/shell/ui_language.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

std::unexpected<Error> failed(HRESULT hr) { return std::unexpected(hresult_error(hr)); }

// A call that succeeded but handed back nothing.
std::unexpected<Error> nothing() { return std::unexpected(Error::platform(0, "")); }

// The activation factory of a runtime class as its interface `I`.
template <typename I>
Result<ComPtr<I>> statics_of(const wchar_t* class_name) {
  auto name = HString::create(class_name);
  if (!name) return std::unexpected(name.error());
  ComPtr<I> statics;
  const HRESULT hr =
      RoGetActivationFactory(name->get(), I::iid, reinterpret_cast<void**>(statics.GetAddressOf()));
  if (FAILED(hr)) return failed(hr);
  if (!statics) return nothing();
  return statics;
}

Result<ComPtr<abi::IOcrEngineStatics>> engine_statics() {
  return statics_of<abi::IOcrEngineStatics>(abi::kOcrEngineClass);
}

class WinRtLanguage final : public OcrPlatform::Language {
 public:
  explicit WinRtLanguage(ComPtr<abi::ILanguage> language) : language_(std::move(language)) {}
  Result<std::string> tag() const override { return read(&abi::ILanguage::get_LanguageTag); }
  Result<std::string> script() const override { return read(&abi::ILanguage::get_Script); }
  abi::ILanguage* get() const { return language_.Get(); }

 private:
  Result<std::string> read(HRESULT (STDMETHODCALLTYPE abi::ILanguage::*getter)(HSTRING*)) const {
    HString value;
    const HRESULT hr = (language_.Get()->*getter)(value.put());
    if (FAILED(hr)) return failed(hr);
    return value.text();
  }
  ComPtr<abi::ILanguage> language_;
};

struct WinRtEngine final : OcrPlatform::Engine {
  explicit WinRtEngine(ComPtr<abi::IOcrEngine> e) : engine(std::move(e)) {}
  ComPtr<abi::IOcrEngine> engine;
};

struct WinRtBitmap final : OcrPlatform::Bitmap {
  explicit WinRtBitmap(ComPtr<abi::ISoftwareBitmap> b) : bitmap(std::move(b)) {}
  ComPtr<abi::ISoftwareBitmap> bitmap;
};

// This platform only ever gets back the objects it made.
abi::ILanguage* language_of(const OcrPlatform::Language& l) {
  return static_cast<const WinRtLanguage&>(l).get();
}

Result<std::unique_ptr<OcrPlatform::Engine>> engine_result(HRESULT hr,
                                                           ComPtr<abi::IOcrEngine> engine) {
  if (FAILED(hr)) return failed(hr);
  if (!engine) return nullptr;
  return std::make_unique<WinRtEngine>(std::move(engine));
}

// Blocks until the operation completes; its result, or the error it ended with. The handler
// may run before put_Completed returns or later on another thread; it only sets the event,
// which it shares, so that a late call never touches a closed handle.
Result<ComPtr<abi::IOcrResult>> wait_for(abi::IOcrResultOperation* operation) {
  auto done = std::make_shared<UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!*done) return std::unexpected(last_os_error());
  auto handler = make_com_handler<abi::IOcrResultCompletedHandler>(
      abi::IOcrResultCompletedHandler::iid, [done](abi::IOcrResultOperation*, abi::AsyncStatus) {
        SetEvent(done->get());
        return S_OK;
      });
  if (!handler) return failed(E_OUTOFMEMORY);
  HRESULT hr = operation->put_Completed(handler.Get());
  if (FAILED(hr)) return failed(hr);
  WaitForSingleObject(done->get(), INFINITE);

  ComPtr<abi::IAsyncInfo> info;
  hr = operation->QueryInterface(abi::IAsyncInfo::iid,
                                 reinterpret_cast<void**>(info.GetAddressOf()));
  if (FAILED(hr)) return failed(hr);
  abi::AsyncStatus status = abi::AsyncStatus::Started;
  hr = info->get_Status(&status);
  if (FAILED(hr)) return failed(hr);
  Result<ComPtr<abi::IOcrResult>> outcome;
  switch (status) {
    case abi::AsyncStatus::Completed: {
      ComPtr<abi::IOcrResult> result;
      hr = operation->GetResults(result.GetAddressOf());
      outcome = FAILED(hr) ? failed(hr) : Result<ComPtr<abi::IOcrResult>>(std::move(result));
      break;
    }
    case abi::AsyncStatus::Error: {
      HRESULT code = E_FAIL;
      hr = info->get_ErrorCode(&code);
      outcome = failed(FAILED(hr) ? hr : code);
      break;
    }
    case abi::AsyncStatus::Canceled:
      outcome = failed(HRESULT_FROM_WIN32(ERROR_CANCELLED));
      break;
    default:  // signalled while still running: the operation broke its contract
      outcome = failed(E_UNEXPECTED);
      break;
  }
  info->Close();
  return outcome;
}

// Calls `each` with every item of the view in order; a failure, a missing view or a missing
// item ends the walk with that error.
template <typename Element, typename Each>
Result<void> walk(abi::IVectorView<Element>* view, Each&& each) {
  if (!view) return nothing();
  UINT32 count = 0;
  HRESULT hr = view->get_Size(&count);
  if (FAILED(hr)) return failed(hr);
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<Element> item;
    hr = view->GetAt(i, item.GetAddressOf());
    if (FAILED(hr)) return failed(hr);
    if (!item) return nothing();
    if (auto done = each(item.Get()); !done) return done;
  }
  return {};
}

Result<std::string> text_of(auto* item) {
  HString text;
  const HRESULT hr = item->get_Text(text.put());
  if (FAILED(hr)) return failed(hr);
  return text.text();
}

Result<std::vector<OcrPassWord>> words_of(abi::IOcrLine* line) {
  ComPtr<abi::IOcrWordVectorView> words;
  const HRESULT hr = line->get_Words(words.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  std::vector<OcrPassWord> out;
  auto walked = walk(words.Get(), [&](abi::IOcrWord* word) -> Result<void> {
    auto text = text_of(word);
    if (!text) return std::unexpected(text.error());
    abi::Rect box{};
    const HRESULT got = word->get_BoundingRect(&box);
    if (FAILED(got)) return failed(got);
    out.push_back({std::move(*text), box.X, box.Y, box.Width, box.Height});
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return out;
}

Result<std::vector<OcrPassLine>> lines_of(abi::IOcrResult* result) {
  ComPtr<abi::IOcrLineVectorView> lines;
  const HRESULT hr = result->get_Lines(lines.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  std::vector<OcrPassLine> out;
  auto walked = walk(lines.Get(), [&](abi::IOcrLine* line) -> Result<void> {
    auto text = text_of(line);
    if (!text) return std::unexpected(text.error());
    auto words = words_of(line);
    if (!words) return std::unexpected(words.error());
    out.push_back({std::move(*text), std::move(*words)});
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return out;
}

}  // namespace

Result<std::vector<std::string>> WinRtOcr::preferred_languages() { return user_languages(); }

Result<std::unique_ptr<OcrPlatform::Language>> WinRtOcr::make_language(std::string_view tag) {
  auto factory = statics_of<abi::ILanguageFactory>(abi::kLanguageClass);
  if (!factory) return std::unexpected(factory.error());
  auto name = HString::create(wide(tag));
  if (!name) return std::unexpected(name.error());
  ComPtr<abi::ILanguage> language;
  const HRESULT hr = (*factory)->CreateLanguage(name->get(), language.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  if (!language) return nothing();
  return std::make_unique<WinRtLanguage>(std::move(language));
}

Result<bool> WinRtOcr::is_language_supported(const Language& language) {
  auto statics = engine_statics();
  if (!statics) return std::unexpected(statics.error());
  boolean supported = false;
  const HRESULT hr = (*statics)->IsLanguageSupported(language_of(language), &supported);
  if (FAILED(hr)) return failed(hr);
  return supported != 0;
}

Result<std::unique_ptr<OcrPlatform::Engine>> WinRtOcr::engine_for_language(
    const Language& language) {
  auto statics = engine_statics();
  if (!statics) return std::unexpected(statics.error());
  ComPtr<abi::IOcrEngine> engine;
  const HRESULT hr =
      (*statics)->TryCreateFromLanguage(language_of(language), engine.GetAddressOf());
  return engine_result(hr, std::move(engine));
}

Result<std::unique_ptr<OcrPlatform::Engine>> WinRtOcr::engine_for_user_profile() {
  auto statics = engine_statics();
  if (!statics) return std::unexpected(statics.error());
  ComPtr<abi::IOcrEngine> engine;
  const HRESULT hr = (*statics)->TryCreateFromUserProfileLanguages(engine.GetAddressOf());
  return engine_result(hr, std::move(engine));
}

Result<std::vector<std::unique_ptr<OcrPlatform::Language>>> WinRtOcr::available_languages() {
  auto statics = engine_statics();
  if (!statics) return std::unexpected(statics.error());
  ComPtr<abi::ILanguageVectorView> view;
  const HRESULT hr = (*statics)->get_AvailableRecognizerLanguages(view.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  std::vector<std::unique_ptr<Language>> languages;
  auto walked = walk(view.Get(), [&](abi::ILanguage* language) -> Result<void> {
    languages.push_back(std::make_unique<WinRtLanguage>(language));
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return languages;
}

Result<uint32_t> WinRtOcr::max_image_dimension() {
  auto statics = engine_statics();
  if (!statics) return std::unexpected(statics.error());
  UINT32 limit = 0;
  const HRESULT hr = (*statics)->get_MaxImageDimension(&limit);
  if (FAILED(hr)) return failed(hr);
  return limit;
}

Result<std::unique_ptr<OcrPlatform::Bitmap>> WinRtOcr::make_bitmap(const Image& pixels) {
  constexpr auto int_max = uint32_t(std::numeric_limits<INT32>::max());
  if (!pixels.is_consistent() || pixels.width > int_max || pixels.height > int_max ||
      pixels.byte_size() > std::numeric_limits<UINT32>::max()) {
    return failed(E_INVALIDARG);
  }
  auto buffers = statics_of<abi::ICryptographicBufferStatics>(abi::kCryptographicBufferClass);
  if (!buffers) return std::unexpected(buffers.error());
  ComPtr<abi::IBuffer> buffer;
  // The call copies the bytes; it never writes them.
  HRESULT hr = (*buffers)->CreateFromByteArray(
      UINT32(pixels.byte_size()), const_cast<BYTE*>(pixels.pixels.data()), buffer.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  if (!buffer) return nothing();
  auto bitmaps = statics_of<abi::ISoftwareBitmapStatics>(abi::kSoftwareBitmapClass);
  if (!bitmaps) return std::unexpected(bitmaps.error());
  ComPtr<abi::ISoftwareBitmap> bitmap;
  hr = (*bitmaps)->CreateCopyWithAlphaFromBuffer(buffer.Get(), abi::kPixelFormatBgra8,
                                                 INT32(pixels.width), INT32(pixels.height),
                                                 abi::kAlphaModeIgnore, bitmap.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  if (!bitmap) return nothing();
  return std::make_unique<WinRtBitmap>(std::move(bitmap));
}

Result<std::optional<std::vector<OcrPassLine>>> WinRtOcr::recognize(Engine& engine,
                                                                    const Bitmap& bitmap) {
  ComPtr<abi::IOcrResultOperation> operation;
  const HRESULT hr = static_cast<WinRtEngine&>(engine).engine->RecognizeAsync(
      static_cast<const WinRtBitmap&>(bitmap).bitmap.Get(), operation.GetAddressOf());
  if (FAILED(hr)) return failed(hr);
  if (!operation) return nothing();
  auto result = wait_for(operation.Get());
  if (!result) return std::unexpected(result.error());
  if (!*result) return std::nullopt;
  auto lines = lines_of(result->Get());
  if (!lines) return std::unexpected(lines.error());
  return std::optional(std::move(*lines));
}

}  // namespace tessivo::win
