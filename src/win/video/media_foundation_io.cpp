#include "win/video/media_foundation_io.h"

#include <mfapi.h>
#include <mfreadwrite.h>

#include <limits>

#include "win/base/error.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

std::unexpected<Error> failed(HRESULT hr) { return std::unexpected(hresult_error(hr)); }
std::unexpected<Error> nothing() { return std::unexpected(Error::platform(0, "")); }

const GUID& guid_of(MediaName name) {
  switch (name) {
    case MediaName::Video:
      return MFMediaType_Video;
    case MediaName::Audio:
      return MFMediaType_Audio;
    case MediaName::H264:
      return MFVideoFormat_H264;
    case MediaName::Rgb32:
      return MFVideoFormat_RGB32;
    case MediaName::Nv12:
      return MFVideoFormat_NV12;
    case MediaName::I420:
      return MFVideoFormat_I420;
    case MediaName::Aac:
      return MFAudioFormat_AAC;
    case MediaName::Pcm:
      return MFAudioFormat_PCM;
    case MediaName::Other:
      break;
  }
  return GUID_NULL;
}

MediaName name_of(const GUID& guid) {
  for (MediaName name : {MediaName::Video, MediaName::Audio, MediaName::H264, MediaName::Rgb32,
                         MediaName::Nv12, MediaName::I420, MediaName::Aac, MediaName::Pcm}) {
    if (IsEqualGUID(guid, guid_of(name))) return name;
  }
  return MediaName::Other;
}

const GUID& key_of(FormatKey key) {
  switch (key) {
    case FormatKey::MajorType:
      return MF_MT_MAJOR_TYPE;
    case FormatKey::Subtype:
      return MF_MT_SUBTYPE;
    case FormatKey::AvgBitrate:
      return MF_MT_AVG_BITRATE;
    case FormatKey::InterlaceMode:
      return MF_MT_INTERLACE_MODE;
    case FormatKey::FrameSize:
      return MF_MT_FRAME_SIZE;
    case FormatKey::FrameRate:
      return MF_MT_FRAME_RATE;
    case FormatKey::PixelAspectRatio:
      return MF_MT_PIXEL_ASPECT_RATIO;
    case FormatKey::DefaultStride:
      return MF_MT_DEFAULT_STRIDE;
    case FormatKey::AudioBitsPerSample:
      return MF_MT_AUDIO_BITS_PER_SAMPLE;
    case FormatKey::AudioSamplesPerSecond:
      return MF_MT_AUDIO_SAMPLES_PER_SECOND;
    case FormatKey::AudioChannels:
      return MF_MT_AUDIO_NUM_CHANNELS;
    case FormatKey::AudioAvgBytesPerSecond:
      return MF_MT_AUDIO_AVG_BYTES_PER_SECOND;
    case FormatKey::AudioBlockAlignment:
      return MF_MT_AUDIO_BLOCK_ALIGNMENT;
    case FormatKey::AllSamplesIndependent:
      return MF_MT_ALL_SAMPLES_INDEPENDENT;
  }
  return GUID_NULL;
}

// ---------------------------------------------------------------------------------------

class MfNativeFormat : public NativeFormat {
 public:
  explicit MfNativeFormat(ComPtr<IMFMediaType> type) : type(std::move(type)) {}
  ComPtr<IMFMediaType> type;
};

class MfSourceSample : public SourceSample {
 public:
  explicit MfSourceSample(ComPtr<IMFSample> sample) : sample_(std::move(sample)) {}
  ~MfSourceSample() override {
    if (locked_) buffer_->Unlock();
  }

  Result<int64_t> time() override {
    LONGLONG time = 0;
    if (const HRESULT hr = sample_->GetSampleTime(&time); FAILED(hr)) return failed(hr);
    return time;
  }

  Result<std::span<const uint8_t>> bytes() override {
    if (!locked_) {
      if (const HRESULT hr = sample_->ConvertToContiguousBuffer(&buffer_); FAILED(hr)) {
        return failed(hr);
      }
      if (!buffer_) return nothing();
      if (const HRESULT hr = buffer_->Lock(&data_, nullptr, &length_); FAILED(hr)) {
        return failed(hr);
      }
      locked_ = true;
    }
    return std::span<const uint8_t>(data_, length_);
  }

  IMFSample* get() const { return sample_.Get(); }

 private:
  ComPtr<IMFSample> sample_;
  ComPtr<IMFMediaBuffer> buffer_;
  BYTE* data_ = nullptr;
  DWORD length_ = 0;
  bool locked_ = false;
};

class MfSink : public SampleSink {
 public:
  MfSink(const MediaFoundation& mf, ComPtr<IMFSinkWriter> writer)
      : mf_(mf), writer_(std::move(writer)) {}

  Result<uint32_t> add_stream(const StreamFormat& output) override {
    auto type = make_media_type(mf_, output);
    if (!type) return std::unexpected(type.error());
    return add(type->Get());
  }

  Result<void> set_input_format(uint32_t stream, const StreamFormat& input) override {
    auto type = make_media_type(mf_, input);
    if (!type) return std::unexpected(type.error());
    if (const HRESULT hr = writer_->SetInputMediaType(stream, type->Get(), nullptr); FAILED(hr)) {
      return failed(hr);
    }
    return {};
  }

  Result<uint32_t> add_native_stream(const NativeFormat& format) override {
    const auto* native = dynamic_cast<const MfNativeFormat*>(&format);
    if (native == nullptr) return failed(E_INVALIDARG);
    return add(native->type.Get());
  }

  Result<void> begin() override { return check(writer_->BeginWriting()); }

  Result<void> write_sample(uint32_t stream, std::size_t size,
                            const std::function<void(std::span<uint8_t>)>& fill, int64_t time,
                            int64_t duration) override {
    if (size > std::numeric_limits<DWORD>::max()) return failed(E_INVALIDARG);
    const auto length = static_cast<DWORD>(size);
    ComPtr<IMFMediaBuffer> buffer;
    if (const HRESULT hr = mf_.create_memory_buffer(length, &buffer); FAILED(hr)) return failed(hr);
    if (!buffer) return nothing();
    BYTE* data = nullptr;
    if (const HRESULT hr = buffer->Lock(&data, nullptr, nullptr); FAILED(hr)) return failed(hr);
    fill(std::span<uint8_t>(data, size));
    if (const HRESULT hr = buffer->Unlock(); FAILED(hr)) return failed(hr);
    if (const HRESULT hr = buffer->SetCurrentLength(length); FAILED(hr)) return failed(hr);
    ComPtr<IMFSample> sample;
    if (const HRESULT hr = mf_.create_sample(&sample); FAILED(hr)) return failed(hr);
    if (!sample) return nothing();
    if (const HRESULT hr = sample->AddBuffer(buffer.Get()); FAILED(hr)) return failed(hr);
    if (const HRESULT hr = sample->SetSampleTime(time); FAILED(hr)) return failed(hr);
    if (const HRESULT hr = sample->SetSampleDuration(duration); FAILED(hr)) return failed(hr);
    return check(writer_->WriteSample(stream, sample.Get()));
  }

  Result<void> write_native(uint32_t stream, SourceSample& sample) override {
    auto* ours = dynamic_cast<MfSourceSample*>(&sample);
    if (ours == nullptr) return failed(E_INVALIDARG);
    return check(writer_->WriteSample(stream, ours->get()));
  }

  Result<void> finalize() override { return check(writer_->Finalize()); }

 private:
  static Result<void> check(HRESULT hr) {
    if (FAILED(hr)) return failed(hr);
    return {};
  }

  Result<uint32_t> add(IMFMediaType* type) {
    DWORD index = 0;
    if (const HRESULT hr = writer_->AddStream(type, &index); FAILED(hr)) return failed(hr);
    return static_cast<uint32_t>(index);
  }

  const MediaFoundation& mf_;
  ComPtr<IMFSinkWriter> writer_;
};

class MfSource : public SampleSource {
 public:
  MfSource(const MediaFoundation& mf, ComPtr<IMFSourceReader> reader)
      : mf_(mf), reader_(std::move(reader)) {}

  Result<void> set_output_format(const StreamFormat& format) override {
    auto type = make_media_type(mf_, format);
    if (!type) return std::unexpected(type.error());
    const HRESULT hr = reader_->SetCurrentMediaType(kFirstVideo, nullptr, type->Get());
    if (FAILED(hr)) return failed(hr);
    return {};
  }

  Result<SourceFormat> current_format() override {
    ComPtr<IMFMediaType> type;
    if (const HRESULT hr = reader_->GetCurrentMediaType(kFirstVideo, &type); FAILED(hr)) {
      return failed(hr);
    }
    if (!type) return nothing();
    SourceFormat format;
    GUID subtype = GUID_NULL;
    if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype))) format.subtype = name_of(subtype);
    UINT64 size = 0;
    if (const HRESULT hr = type->GetUINT64(MF_MT_FRAME_SIZE, &size); FAILED(hr)) return failed(hr);
    format.frame_width = pair_high(size);
    format.frame_height = pair_low(size);
    UINT32 value = 0;
    if (SUCCEEDED(type->GetUINT32(MF_MT_DEFAULT_STRIDE, &value))) {
      format.default_stride = static_cast<int32_t>(value);
    }
    MFVideoArea area{};
    UINT32 blob = 0;
    if (SUCCEEDED(type->GetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<UINT8*>(&area),
                                sizeof area, &blob))) {
      format.aperture = SourceFormat::Area{area.Area.cx, area.Area.cy};
    }
    if (SUCCEEDED(type->GetUINT32(MF_MT_YUV_MATRIX, &value))) format.yuv_matrix = value;
    if (SUCCEEDED(type->GetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, &value))) format.nominal_range = value;
    return format;
  }

  Result<std::unique_ptr<NativeFormat>> native_format() override {
    ComPtr<IMFMediaType> type;
    if (const HRESULT hr = reader_->GetNativeMediaType(kFirstVideo, 0, &type); FAILED(hr)) {
      return failed(hr);
    }
    if (!type) return nothing();
    return std::unique_ptr<NativeFormat>(new MfNativeFormat(std::move(type)));
  }

  Result<SourceRead> read() override {
    DWORD flags = 0;
    LONGLONG time = 0;
    ComPtr<IMFSample> sample;
    const HRESULT hr = reader_->ReadSample(kFirstVideo, 0, nullptr, &flags, &time, &sample);
    if (FAILED(hr)) return failed(hr);
    SourceRead read;
    read.flags = flags;
    read.time = time;
    if (sample) read.sample = std::make_unique<MfSourceSample>(std::move(sample));
    return read;
  }

  Error failure(int32_t code) const override { return hresult_error(code); }

 private:
  static constexpr DWORD kFirstVideo = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);

  const MediaFoundation& mf_;
  ComPtr<IMFSourceReader> reader_;
};

}  // namespace

Result<ComPtr<IMFMediaType>> make_media_type(const MediaFoundation& mf,
                                             const StreamFormat& format) {
  ComPtr<IMFMediaType> type;
  if (const HRESULT hr = mf.create_media_type(&type); FAILED(hr)) return failed(hr);
  if (!type) return nothing();
  for (const FormatEntry& entry : format.entries) {
    HRESULT hr = S_OK;
    switch (entry.key) {
      case FormatKey::MajorType:
      case FormatKey::Subtype:
        hr = type->SetGUID(key_of(entry.key), guid_of(static_cast<MediaName>(entry.value)));
        break;
      case FormatKey::FrameSize:
      case FormatKey::FrameRate:
      case FormatKey::PixelAspectRatio:
        hr = type->SetUINT64(key_of(entry.key), entry.value);
        break;
      default:
        hr = type->SetUINT32(key_of(entry.key), static_cast<UINT32>(entry.value));
        break;
    }
    if (FAILED(hr)) return failed(hr);
  }
  return type;
}

Result<std::unique_ptr<SampleSink>> open_media_foundation_sink(const std::filesystem::path& path) {
  auto mf = media_foundation();
  if (!mf) return std::unexpected(mf.error());
  ComPtr<IMFSinkWriter> writer;
  const HRESULT hr = (*mf)->create_sink_writer_from_url(path.c_str(), nullptr, nullptr, &writer);
  if (FAILED(hr)) return failed(hr);
  if (!writer) return nothing();
  return std::unique_ptr<SampleSink>(new MfSink(**mf, std::move(writer)));
}

Result<std::unique_ptr<SampleSource>> open_media_foundation_source(
    const std::filesystem::path& path, SourceMode mode) {
  auto mf = media_foundation();
  if (!mf) return std::unexpected(mf.error());
  ComPtr<IMFAttributes> attributes;
  if (mode == SourceMode::Decoded) {
    if (const HRESULT hr = (*mf)->create_attributes(&attributes, 1); FAILED(hr)) return failed(hr);
    if (!attributes) return nothing();
    const HRESULT hr = attributes->SetUINT32(MF_SOURCE_READER_ENABLE_ADVANCED_VIDEO_PROCESSING, 1);
    if (FAILED(hr)) return failed(hr);
  }
  ComPtr<IMFSourceReader> reader;
  HRESULT hr = (*mf)->create_source_reader_from_url(path.c_str(), attributes.Get(), &reader);
  if (FAILED(hr)) return failed(hr);
  if (!reader) return nothing();
  hr = reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE);
  if (FAILED(hr)) return failed(hr);
  hr = reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM), TRUE);
  if (FAILED(hr)) return failed(hr);
  return std::unique_ptr<SampleSource>(new MfSource(**mf, std::move(reader)));
}

}  // namespace tessivo::win
