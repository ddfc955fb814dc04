#include "win/voice/voice.h"

#include <mmdeviceapi.h>
#include <objbase.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "win/base/error.h"
#include "win/base/files.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

constexpr REFERENCE_TIME kBufferDuration = 2'000'000;  // 200 ms

std::unexpected<Error> failed(HRESULT hr) { return std::unexpected(hresult_error(hr)); }

class FileSink final : public ByteSink {
 public:
  explicit FileSink(UniqueFile file) : file_(std::move(file)) {}
  Result<void> write(std::span<const uint8_t> bytes) override {
    return write_all(file_.get(), bytes);
  }

 private:
  UniqueFile file_;
};

}  // namespace

Result<void> CoreAudioMicrophone::open() {
  ComPtr<IMMDeviceEnumerator> devices;
  HRESULT hr =
      CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&devices));
  if (FAILED(hr)) return failed(hr);
  ComPtr<IMMDevice> device;
  if (hr = devices->GetDefaultAudioEndpoint(eCapture, eConsole, &device); FAILED(hr)) {
    return failed(hr);
  }
  ComPtr<IAudioClient> client;
  if (hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                            reinterpret_cast<void**>(client.GetAddressOf()));
      FAILED(hr)) {
    return failed(hr);
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = 48000;
  format.nAvgBytesPerSec = 96000;
  format.nBlockAlign = 2;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  if (hr = client->Initialize(
          AUDCLNT_SHAREMODE_SHARED,
          AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
          kBufferDuration, 0, &format, nullptr);
      FAILED(hr)) {
    return failed(hr);
  }
  ComPtr<IAudioCaptureClient> capture;
  if (hr = client->GetService(IID_PPV_ARGS(&capture)); FAILED(hr)) return failed(hr);
  if (hr = client->Start(); FAILED(hr)) return failed(hr);
  client_ = std::move(client);
  capture_ = std::move(capture);
  return {};
}

void CoreAudioMicrophone::close() {
  if (client_) client_->Stop();
  capture_.Reset();
  client_.Reset();
}

Result<void> CoreAudioMicrophone::read(std::vector<int16_t>& samples) {
  for (;;) {
    UINT32 waiting = 0;
    if (const HRESULT hr = capture_->GetNextPacketSize(&waiting); FAILED(hr)) return failed(hr);
    if (waiting == 0) return {};
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    if (const HRESULT hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        FAILED(hr)) {
      return failed(hr);
    }
    const std::size_t at = samples.size();
    samples.resize(at + frames);
    if (!(flags & AUDCLNT_BUFFERFLAGS_SILENT) && data) {
      std::memcpy(samples.data() + at, data, std::size_t(frames) * 2);
    }
    if (const HRESULT hr = capture_->ReleaseBuffer(frames); FAILED(hr)) return failed(hr);
  }
}

Result<std::unique_ptr<ByteSink>> VoiceFile::create() {
  UniqueFile file(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(last_os_error());
  return std::make_unique<FileSink>(std::move(file));
}

void VoiceFile::remove() { DeleteFileW(path_.c_str()); }

bool voice_thread(const std::filesystem::path& voice_path,
                  std::shared_ptr<RecordingShared> shared) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool sound = false;
  {
    CoreAudioMicrophone microphone;
    VoiceFile file(voice_path);
    sound = capture_microphone(
        *shared, microphone, file, [] { return std::chrono::steady_clock::now(); },
        [](Duration d) { std::this_thread::sleep_for(d); });
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return sound;
}

}  // namespace tessivo::win
