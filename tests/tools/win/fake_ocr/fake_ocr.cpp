// A stand-in for Windows' text recogniser, for the Wine tiers only (never shipped). Registered in
// the test prefix as the activation DLL of Windows.Globalization.Language,
// Windows.Media.Ocr.OcrEngine, Windows.Graphics.Imaging.SoftwareBitmap and
// Windows.Security.Cryptography.CryptographicBuffer, it serves them on the program's own
// declarations. In a process without TESSIVO_FAKE_OCR every activation fails with
// REGDB_E_CLASSNOTREG, as under plain Wine. With the variable naming a script (JSON, read at
// each activation) it answers as the script says:
//
//   "languages":    {"ja-JP": {"script": "Jpan", "supported": true}}  the tags that make a
//                   Language (others fail with E_INVALIDARG); the script defaults to "Latn"
//   "available":    ["ja-JP", "en-US"]        the recognisers' languages
//   "profile":      "en-US"                   the user-profile engine's tag; null: none
//   "null_engines": ["ko-KR"]                 TryCreateFromLanguage gives S_OK and no engine
//   "max_dimension": 2600                     a number, or "fails" (E_NOTIMPL)
//   "readings":     {"en-US": [{"text": "a b", "words": [{"text": "a", "box": [x, y, w, h]}]}]}
//   "failures":     {"en-US": "0x80070005"}   the pass ends in the Error status with that code
//   "null_results": ["en-US"]                 the pass completes without a result
//   "delay_ms":     0                         0: completed before put_Completed is called;
//                                             more: completed that much later on another thread
//   "record":       "C:\\...\\record.jsonl"   one line per pass: the engine's tag and the
//                                             bitmap's size, format, alpha mode and bytes (hex,
//                                             for up to 64 KiB)
//
// Sharing the program's declarations, it cannot catch a slot out of order.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "win/base/com_handler.h"
#include "win/base/hstring.h"
#include "win/base/text.h"
#include "win/ocr/ocr_abi.h"

namespace {

using namespace tessivo::win;
using Microsoft::WRL::ComPtr;
using nlohmann::json;

// Windows Runtime errors that MinGW's headers lack.
constexpr HRESULT kBounds = HRESULT(0x8000000B);             // E_BOUNDS
constexpr HRESULT kIllegalMethodCall = HRESULT(0x8000000E);  // E_ILLEGAL_METHOD_CALL
constexpr HRESULT kIllegalDelegateAssignment =
    HRESULT(0x80000018);  // E_ILLEGAL_DELEGATE_ASSIGNMENT

// IBufferByteAccess (robuffer.h), how a buffer's bytes are reached.
struct IBufferByteAccess : IUnknown {
  static constexpr GUID iid = {
      0x905A0FEF, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
  virtual HRESULT STDMETHODCALLTYPE Buffer(BYTE** value) = 0;
};

// How this DLL finds its own bitmaps again.
struct IFakeBitmap : IUnknown {
  static constexpr GUID iid = {
      0x6C1D2A8E, 0x43B5, 0x4F0E, {0x9A, 0x77, 0x21, 0x5C, 0x0B, 0x3E, 0x88, 0x14}};
  virtual const json& description() = 0;
};

using Script = std::shared_ptr<const json>;

// The reference-counted base of every object served here.
template <typename... Interfaces>
class Object : public Interfaces... {
 public:
  virtual ~Object() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IInspectable) || riid == kIidAgileObject) {
      *out = static_cast<First*>(this);
    } else {
      ((riid == Interfaces::iid ? (*out = static_cast<Interfaces*>(this), true) : false) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
    *count = 0;
    *iids = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
    *name = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
    *level = BaseTrust;
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  ComPtr<T> p;
  *p.GetAddressOf() = new T(std::forward<Args>(args)...);  // MinGW's Attach would add a reference
  return p;
}

// Hands a new reference of `object` out through `out`.
template <typename I, typename T>
HRESULT give(const ComPtr<T>& object, I** out) {
  if (!out) return E_POINTER;
  *out = object.Get();
  if (object) object->AddRef();
  return S_OK;
}

HRESULT new_string(const std::string& text, HSTRING* out) {
  const std::wstring units = wide(text);
  return WindowsCreateString(units.data(), UINT32(units.size()), out);
}

template <typename Element>
class VectorView final : public Object<typename Element::View> {
 public:
  explicit VectorView(std::vector<ComPtr<Element>> items) : items_(std::move(items)) {}
  using Interface = typename Element::Interface;
  HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, Interface** item) override {
    if (index >= items_.size()) return kBounds;
    return give(items_[index], item);
  }
  HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
    *size = UINT32(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IndexOf(Interface* value, UINT32* index, boolean* found) override {
    *found = false;
    for (UINT32 i = 0; i < items_.size(); ++i) {
      if (static_cast<Interface*>(items_[i].Get()) == value) {
        *index = i;
        *found = true;
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, Interface** items,
                                    UINT32* actual) override {
    *actual = 0;
    for (UINT32 i = start; i < items_.size() && *actual < capacity; ++i) {
      give(items_[i], &items[(*actual)++]);
    }
    return S_OK;
  }

 private:
  std::vector<ComPtr<Element>> items_;
};

// --- Languages ------------------------------------------------------------------------------

class Language final : public Object<abi::ILanguage> {
 public:
  using Interface = abi::ILanguage;
  using View = abi::ILanguageVectorView;
  Language(std::string tag, std::string script)
      : tag_(std::move(tag)), script_(std::move(script)) {}
  HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* value) override {
    return new_string(tag_, value);
  }
  HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) override {
    return new_string(tag_, value);
  }
  HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING* value) override {
    return new_string(tag_, value);
  }
  HRESULT STDMETHODCALLTYPE get_Script(HSTRING* value) override {
    return new_string(script_, value);
  }
  const std::string& tag() const { return tag_; }

 private:
  std::string tag_;
  std::string script_;
};

ComPtr<Language> language_of(const json& script, const std::string& tag) {
  const json& entry = script.value("languages", json::object()).value(tag, json::object());
  return make<Language>(tag, entry.value("script", std::string("Latn")));
}

std::string tag_of(abi::ILanguage* language) {
  HString tag;
  if (!language || FAILED(language->get_LanguageTag(tag.put()))) return {};
  return tag.text();
}

bool listed(const json& script, const char* key, const std::string& tag) {
  const json& list = script.value(key, json::array());
  for (const json& item : list) {
    if (item == tag) return true;
  }
  return false;
}

class LanguageFactory final : public Object<abi::IActivationFactory, abi::ILanguageFactory> {
 public:
  explicit LanguageFactory(Script script) : script_(std::move(script)) {}
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, abi::ILanguage** language) override {
    const std::string text = HString::text_of(tag);
    if (!script_->value("languages", json::object()).contains(text)) return E_INVALIDARG;
    return give(language_of(*script_, text), language);
  }

 private:
  Script script_;
};

// --- Buffers and bitmaps --------------------------------------------------------------------

class ByteBuffer final : public Object<abi::IBuffer, IBufferByteAccess> {
 public:
  explicit ByteBuffer(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE get_Capacity(UINT32* value) override {
    *value = UINT32(bytes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) override {
    *value = UINT32(bytes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Length(UINT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Buffer(BYTE** value) override {
    *value = bytes_.data();
    return S_OK;
  }

 private:
  std::vector<BYTE> bytes_;
};

class CryptographicBuffer final
    : public Object<abi::IActivationFactory, abi::ICryptographicBufferStatics> {
 public:
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Compare(abi::IBuffer*, abi::IBuffer*, boolean*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GenerateRandom(UINT32, abi::IBuffer**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GenerateRandomNumber(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateFromByteArray(UINT32 size, BYTE* bytes,
                                                abi::IBuffer** buffer) override {
    return give(make<ByteBuffer>(std::vector<BYTE>(bytes, bytes + size)), buffer);
  }
};

std::string hex(const BYTE* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

class Bitmap final : public Object<abi::ISoftwareBitmap, IFakeBitmap> {
 public:
  explicit Bitmap(json description) : description_(std::move(description)) {}
  const json& description() override { return description_; }

 private:
  json description_;
};

class SoftwareBitmap final : public Object<abi::IActivationFactory, abi::ISoftwareBitmapStatics> {
 public:
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Copy(abi::ISoftwareBitmap*, abi::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Convert(abi::ISoftwareBitmap*, INT32, abi::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ConvertWithAlpha(abi::ISoftwareBitmap*, INT32, INT32,
                                             abi::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(abi::IBuffer*, INT32, INT32, INT32,
                                                 abi::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(abi::IBuffer* source, INT32 format,
                                                          INT32 width, INT32 height, INT32 alpha,
                                                          abi::ISoftwareBitmap** value) override {
    ComPtr<IBufferByteAccess> access;
    if (!source || FAILED(source->QueryInterface(
                       IBufferByteAccess::iid, reinterpret_cast<void**>(access.GetAddressOf())))) {
      return E_INVALIDARG;
    }
    UINT32 length = 0;
    BYTE* bytes = nullptr;
    source->get_Length(&length);
    access->Buffer(&bytes);
    json d = {{"width", width},
              {"height", height},
              {"format", format},
              {"alpha", alpha},
              {"size", length}};
    if (length <= 65536) d["bytes"] = hex(bytes, length);
    return give(make<Bitmap>(std::move(d)), value);
  }
};

// --- Recognition ----------------------------------------------------------------------------

class Word final : public Object<abi::IOcrWord> {
 public:
  using Interface = abi::IOcrWord;
  using View = abi::IOcrWordVectorView;
  explicit Word(const json& w) : text_(w.value("text", "")) {
    const json& box = w.at("box");
    box_ = {box.at(0).get<float>(), box.at(1).get<float>(), box.at(2).get<float>(),
            box.at(3).get<float>()};
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRect(abi::Rect* value) override {
    *value = box_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) override { return new_string(text_, value); }

 private:
  std::string text_;
  abi::Rect box_;
};

class Line final : public Object<abi::IOcrLine> {
 public:
  using Interface = abi::IOcrLine;
  using View = abi::IOcrLineVectorView;
  explicit Line(const json& l) : text_(l.value("text", "")) {
    std::vector<ComPtr<Word>> words;
    for (const json& w : l.value("words", json::array())) words.push_back(make<Word>(w));
    words_ = make<VectorView<Word>>(std::move(words));
  }
  HRESULT STDMETHODCALLTYPE get_Words(abi::IOcrWordVectorView** value) override {
    return give(words_, value);
  }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) override { return new_string(text_, value); }

 private:
  std::string text_;
  ComPtr<VectorView<Word>> words_;
};

class OcrResult final : public Object<abi::IOcrResult> {
 public:
  explicit OcrResult(const json& lines) {
    std::vector<ComPtr<Line>> made;
    for (const json& l : lines) made.push_back(make<Line>(l));
    lines_ = make<VectorView<Line>>(std::move(made));
  }
  HRESULT STDMETHODCALLTYPE get_Lines(abi::IOcrLineVectorView** value) override {
    return give(lines_, value);
  }
  HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** value) override {
    *value = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) override { return new_string("", value); }

 private:
  ComPtr<VectorView<Line>> lines_;
};

class Operation final : public Object<abi::IOcrResultOperation, abi::IAsyncInfo> {
 public:
  // Ends the operation and calls the handler when one is set already.
  void complete(abi::AsyncStatus status, ComPtr<abi::IOcrResult> result, HRESULT code) {
    ComPtr<abi::IOcrResultCompletedHandler> handler;
    {
      std::lock_guard lock(mutex_);
      status_ = status;
      result_ = std::move(result);
      code_ = code;
      handler = handler_;
    }
    if (handler) handler->Invoke(this, status);
  }

  HRESULT STDMETHODCALLTYPE put_Completed(abi::IOcrResultCompletedHandler* handler) override {
    abi::AsyncStatus status;
    {
      std::lock_guard lock(mutex_);
      if (handler_) return kIllegalDelegateAssignment;
      handler_ = handler;
      status = status_;
    }
    if (status != abi::AsyncStatus::Started) handler->Invoke(this, status);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Completed(abi::IOcrResultCompletedHandler** handler) override {
    std::lock_guard lock(mutex_);
    return give(handler_, handler);
  }
  HRESULT STDMETHODCALLTYPE GetResults(abi::IOcrResult** results) override {
    std::lock_guard lock(mutex_);
    if (status_ == abi::AsyncStatus::Error) return code_;
    if (status_ != abi::AsyncStatus::Completed) return kIllegalMethodCall;
    return give(result_, results);
  }

  HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
    *id = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Status(abi::AsyncStatus* status) override {
    std::lock_guard lock(mutex_);
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
    std::lock_guard lock(mutex_);
    *code = code_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

 private:
  std::mutex mutex_;
  abi::AsyncStatus status_ = abi::AsyncStatus::Started;
  ComPtr<abi::IOcrResult> result_;
  HRESULT code_ = S_OK;
  ComPtr<abi::IOcrResultCompletedHandler> handler_;
};

void record(const json& script, const json& line) {
  const std::string path = script.value("record", "");
  if (path.empty()) return;
  const HANDLE file = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line.dump() + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
}

class Engine final : public Object<abi::IOcrEngine> {
 public:
  Engine(Script script, std::string tag) : script_(std::move(script)), tag_(std::move(tag)) {}

  HRESULT STDMETHODCALLTYPE RecognizeAsync(abi::ISoftwareBitmap* bitmap,
                                           abi::IOcrResultOperation** operation) override {
    try {
      ComPtr<IFakeBitmap> ours;
      if (!bitmap || FAILED(bitmap->QueryInterface(
                         IFakeBitmap::iid, reinterpret_cast<void**>(ours.GetAddressOf())))) {
        return E_INVALIDARG;
      }
      json line = ours->description();
      line["engine"] = tag_;
      record(*script_, line);

      auto op = make<Operation>();
      abi::AsyncStatus status = abi::AsyncStatus::Completed;
      HRESULT code = S_OK;
      ComPtr<abi::IOcrResult> result;
      const json& failures = script_->value("failures", json::object());
      if (failures.contains(tag_)) {
        status = abi::AsyncStatus::Error;
        code = HRESULT(std::stoul(failures.at(tag_).get<std::string>(), nullptr, 16));
      } else if (!listed(*script_, "null_results", tag_)) {
        result =
            make<OcrResult>(script_->value("readings", json::object()).value(tag_, json::array()));
      }
      const int delay = script_->value("delay_ms", 0);
      if (delay <= 0) {
        op->complete(status, std::move(result), code);
      } else {
        std::thread([op, status, result, code, delay] {
          Sleep(DWORD(delay));
          op->complete(status, result, code);
        }).detach();
      }
      return give(op, operation);
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(abi::ILanguage** value) override {
    return give(language_of(*script_, tag_), value);
  }

 private:
  Script script_;
  std::string tag_;
};

class OcrEngine final : public Object<abi::IActivationFactory, abi::IOcrEngineStatics> {
 public:
  explicit OcrEngine(Script script) : script_(std::move(script)) {}
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) override {
    const json limit = script_->value("max_dimension", json(2600));
    if (!limit.is_number()) return E_NOTIMPL;
    *value = limit.get<UINT32>();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_AvailableRecognizerLanguages(abi::ILanguageVectorView** value) override {
    std::vector<ComPtr<Language>> languages;
    for (const json& tag : script_->value("available", json::array())) {
      languages.push_back(language_of(*script_, tag.get<std::string>()));
    }
    return give(make<VectorView<Language>>(std::move(languages)), value);
  }
  HRESULT STDMETHODCALLTYPE IsLanguageSupported(abi::ILanguage* language,
                                                boolean* result) override {
    const json& entry =
        script_->value("languages", json::object()).value(tag_of(language), json::object());
    *result = entry.value("supported", true);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(abi::ILanguage* language,
                                                  abi::IOcrEngine** engine) override {
    const std::string tag = tag_of(language);
    if (listed(*script_, "null_engines", tag)) return give(ComPtr<Engine>(), engine);
    return give(make<Engine>(script_, tag), engine);
  }
  HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(abi::IOcrEngine** engine) override {
    const json profile = script_->value("profile", json());
    if (!profile.is_string()) return give(ComPtr<Engine>(), engine);
    return give(make<Engine>(script_, profile.get<std::string>()), engine);
  }

 private:
  Script script_;
};

// The script named by TESSIVO_FAKE_OCR; none when the variable is not set.
Script read_script() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"TESSIVO_FAKE_OCR", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  return std::make_shared<const json>(json::parse(text));
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING class_id, abi::IActivationFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  try {
    const Script script = read_script();
    if (!script) return REGDB_E_CLASSNOTREG;
    const std::string name = HString::text_of(class_id);
    ComPtr<abi::IActivationFactory> made;
    if (name == "Windows.Globalization.Language") {
      made = make<LanguageFactory>(script);
    } else if (name == "Windows.Media.Ocr.OcrEngine") {
      made = make<OcrEngine>(script);
    } else if (name == "Windows.Graphics.Imaging.SoftwareBitmap") {
      made = make<SoftwareBitmap>();
    } else if (name == "Windows.Security.Cryptography.CryptographicBuffer") {
      made = make<CryptographicBuffer>();
    } else {
      return REGDB_E_CLASSNOTREG;
    }
    *factory = made.Detach();
    return S_OK;
  } catch (...) {
    return E_FAIL;  // an unreadable script
  }
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
