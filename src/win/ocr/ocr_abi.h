#pragma once
// Our own declarations of the Windows Runtime interfaces that text recognition uses:
// Windows.Globalization.Language, Windows.Media.Ocr (the engine's statics, the engine, its
// result, lines and words), Windows.Graphics.Imaging.SoftwareBitmap's statics,
// Windows.Security.Cryptography.CryptographicBuffer's statics, IBuffer, the asynchronous
// operation of a recognition with its completion handler, and the vector views of lines, words
// and languages. Slots follow the interfaces' metadata order (the reference pages list members
// alphabetically), each interface declared up to its last slot the program calls at least.
// The IIDs of the parameterized interfaces are derived from their type signatures (a
// version-5 UUID over SHA-1); a test recomputes them.

#include <inspectable.h>
#include <winstring.h>

namespace tessivo::win::abi {

// IActivationFactory: what DllGetActivationFactory hands out.
struct IActivationFactory : IInspectable {
  static constexpr GUID iid = {
      0x00000035, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) = 0;
};

// Windows.Foundation.Collections.IVectorView<T> for a runtime class whose default interface
// is `Element`.
template <typename Element>
struct IVectorView : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, Element** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE IndexOf(Element* value, UINT32* index, boolean* found) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, Element** items,
                                            UINT32* actual) = 0;
};

// --- Windows.Globalization ------------------------------------------------------------------

inline constexpr wchar_t kLanguageClass[] = L"Windows.Globalization.Language";

struct ILanguage : IInspectable {
  static constexpr GUID iid = {
      0xEA79A752, 0xF7C2, 0x4265, {0xB1, 0xBD, 0xC4, 0xDE, 0xC4, 0xE4, 0xF0, 0x80}};
  virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Script(HSTRING* value) = 0;
};

struct ILanguageFactory : IInspectable {
  static constexpr GUID iid = {
      0x9B0252AC, 0x0C27, 0x44F8, {0xB7, 0x92, 0x97, 0x93, 0xFB, 0x66, 0xC6, 0x3E}};
  virtual HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, ILanguage** language) = 0;
};

// IVectorView<Windows.Globalization.Language>
struct ILanguageVectorView : IVectorView<ILanguage> {
  static constexpr GUID iid = {
      0x144B0F3D, 0x2D59, 0x5DD2, {0xB0, 0x12, 0x90, 0x8E, 0xC3, 0xE0, 0x64, 0x35}};
};

// --- Windows.Storage.Streams and Windows.Security.Cryptography ------------------------------

struct IBuffer : IInspectable {
  static constexpr GUID iid = {
      0x905A0FE0, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
  virtual HRESULT STDMETHODCALLTYPE get_Capacity(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Length(UINT32 value) = 0;
};

inline constexpr wchar_t kCryptographicBufferClass[] =
    L"Windows.Security.Cryptography.CryptographicBuffer";

struct ICryptographicBufferStatics : IInspectable {
  static constexpr GUID iid = {
      0x320B7E22, 0x3CB0, 0x4CDF, {0x86, 0x63, 0x1D, 0x28, 0x91, 0x00, 0x65, 0xEB}};
  virtual HRESULT STDMETHODCALLTYPE Compare(IBuffer* first, IBuffer* second, boolean* equal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandom(UINT32 length, IBuffer** buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandomNumber(UINT32* value) = 0;
  // Copies the bytes into a new buffer.
  virtual HRESULT STDMETHODCALLTYPE CreateFromByteArray(UINT32 size, BYTE* bytes,
                                                        IBuffer** buffer) = 0;
};

// --- Windows.Graphics.Imaging ---------------------------------------------------------------

inline constexpr wchar_t kSoftwareBitmapClass[] = L"Windows.Graphics.Imaging.SoftwareBitmap";

// BitmapPixelFormat and BitmapAlphaMode, 32-bit enumerations.
inline constexpr INT32 kPixelFormatBgra8 = 87;
inline constexpr INT32 kAlphaModeIgnore = 2;

// Only handed on to the recogniser; none of its own slots is called.
struct ISoftwareBitmap : IInspectable {
  static constexpr GUID iid = {
      0x689E0708, 0x7EEF, 0x483F, {0x96, 0x3F, 0xDA, 0x93, 0x88, 0x18, 0xE0, 0x73}};
};

struct ISoftwareBitmapStatics : IInspectable {
  static constexpr GUID iid = {
      0xDF0385DB, 0x672F, 0x4A9D, {0x80, 0x6E, 0xC2, 0x44, 0x2F, 0x34, 0x3E, 0x86}};
  virtual HRESULT STDMETHODCALLTYPE Copy(ISoftwareBitmap* source, ISoftwareBitmap** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Convert(ISoftwareBitmap* source, INT32 format,
                                            ISoftwareBitmap** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertWithAlpha(ISoftwareBitmap* source, INT32 format,
                                                     INT32 alpha, ISoftwareBitmap** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IBuffer* source, INT32 format, INT32 width,
                                                         INT32 height, ISoftwareBitmap** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(IBuffer* source, INT32 format,
                                                                  INT32 width, INT32 height,
                                                                  INT32 alpha,
                                                                  ISoftwareBitmap** value) = 0;
};

// --- Windows.Foundation: asynchronous operations --------------------------------------------

// Windows.Foundation.AsyncStatus
enum class AsyncStatus : INT32 { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

struct IAsyncInfo : IInspectable {
  static constexpr GUID iid = {
      0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// --- Windows.Foundation.Rect ----------------------------------------------------------------

struct Rect {
  FLOAT X;
  FLOAT Y;
  FLOAT Width;
  FLOAT Height;
};

// --- Windows.Media.Ocr ----------------------------------------------------------------------

inline constexpr wchar_t kOcrEngineClass[] = L"Windows.Media.Ocr.OcrEngine";

struct IOcrWord : IInspectable {
  static constexpr GUID iid = {
      0x3C2A477A, 0x5CD9, 0x3525, {0xBA, 0x2A, 0x23, 0xD1, 0xE0, 0xA6, 0x8A, 0x1D}};
  virtual HRESULT STDMETHODCALLTYPE get_BoundingRect(Rect* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

// IVectorView<Windows.Media.Ocr.OcrWord>
struct IOcrWordVectorView : IVectorView<IOcrWord> {
  static constexpr GUID iid = {
      0x805A60C7, 0xDF4F, 0x527C, {0x86, 0xB2, 0xE2, 0x9E, 0x43, 0x9A, 0x83, 0xD2}};
};

struct IOcrLine : IInspectable {
  static constexpr GUID iid = {
      0x0043A16F, 0xE31F, 0x3A24, {0x89, 0x9C, 0xD4, 0x44, 0xBD, 0x08, 0x81, 0x24}};
  virtual HRESULT STDMETHODCALLTYPE get_Words(IOcrWordVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

// IVectorView<Windows.Media.Ocr.OcrLine>
struct IOcrLineVectorView : IVectorView<IOcrLine> {
  static constexpr GUID iid = {
      0x60C76EAC, 0x8875, 0x5DDB, {0xA1, 0x9B, 0x65, 0xA3, 0x93, 0x62, 0x79, 0xEA}};
};

struct IOcrResult : IInspectable {
  static constexpr GUID iid = {
      0x9BD235B2, 0x175B, 0x3D6A, {0x92, 0xE2, 0x38, 0x8C, 0x20, 0x6E, 0x2F, 0x63}};
  virtual HRESULT STDMETHODCALLTYPE get_Lines(IOcrLineVectorView** value) = 0;
  // An IReference<double>; none when the text is level.
  virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IOcrResultOperation;

// AsyncOperationCompletedHandler<Windows.Media.Ocr.OcrResult>, a delegate: an IUnknown.
struct IOcrResultCompletedHandler : IUnknown {
  static constexpr GUID iid = {
      0x989C1371, 0x444A, 0x5E7E, {0xB1, 0x97, 0x9E, 0xAA, 0xF9, 0xD2, 0x82, 0x9A}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(IOcrResultOperation* operation, AsyncStatus status) = 0;
};

// IAsyncOperation<Windows.Media.Ocr.OcrResult>; its IAsyncInfo through QueryInterface.
struct IOcrResultOperation : IInspectable {
  static constexpr GUID iid = {
      0xC7D7118E, 0xAE36, 0x59C0, {0xAC, 0x76, 0x7B, 0xAD, 0xEE, 0x71, 0x1C, 0x8B}};
  // Called at once when the operation has already completed.
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IOcrResultCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IOcrResultCompletedHandler** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(IOcrResult** results) = 0;
};

struct IOcrEngine : IInspectable {
  static constexpr GUID iid = {
      0x5A14BC41, 0x5B76, 0x3140, {0xB6, 0x80, 0x88, 0x25, 0x56, 0x26, 0x83, 0xAC}};
  virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap,
                                                   IOcrResultOperation** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** value) = 0;
};

struct IOcrEngineStatics : IInspectable {
  static constexpr GUID iid = {
      0x5BFFA85A, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xD4, 0x28, 0xA8}};
  virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_AvailableRecognizerLanguages(ILanguageVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* result) = 0;
  // A null engine with S_OK when the language has no recogniser.
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language,
                                                          IOcrEngine** engine) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** engine) = 0;
};

}  // namespace tessivo::win::abi
