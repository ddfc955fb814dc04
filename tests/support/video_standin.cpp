#include "video_standin.h"

#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);             // E_FAIL
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);  // E_INVALIDARG
constexpr int32_t kInvalidRequest = static_cast<int32_t>(0xC00D36B2u);   // MF_E_INVALIDREQUEST
constexpr int32_t kInvalidType = static_cast<int32_t>(0xC00D36B4u);      // MF_E_INVALIDMEDIATYPE

std::unexpected<Error> standin_error(int32_t code, std::string_view what) {
  return std::unexpected(Error::platform(code, std::string("stand-in: ") + std::string(what)));
}

// Element IDs, with their marker bits, as Matroska numbers them.
enum : uint32_t {
  kEbml = 0x1A45DFA3,
  kEbmlVersion = 0x4286,
  kEbmlReadVersion = 0x42F7,
  kEbmlMaxIdLength = 0x42F2,
  kEbmlMaxSizeLength = 0x42F3,
  kDocType = 0x4282,
  kDocTypeVersion = 0x4287,
  kDocTypeReadVersion = 0x4285,
  kSegment = 0x18538067,
  kInfo = 0x1549A966,
  kTimecodeScale = 0x2AD7B1,
  kDuration = 0x4489,
  kMuxingApp = 0x4D80,
  kWritingApp = 0x5741,
  kTracks = 0x1654AE6B,
  kTrackEntry = 0xAE,
  kTrackNumber = 0xD7,
  kTrackUid = 0x73C5,
  kTrackType = 0x83,
  kFlagLacing = 0x9C,
  kCodecId = 0x86,
  kVideo = 0xE0,
  kPixelWidth = 0xB0,
  kPixelHeight = 0xBA,
  kColourSpace = 0x2EB524,
  kAudio = 0xE1,
  kSamplingFrequency = 0xB5,
  kChannels = 0x9F,
  kBitDepth = 0x6264,
  kCluster = 0x1F43B675,
  kTimecode = 0xE7,
  kBlockGroup = 0xA0,
  kBlock = 0xA1,
  kBlockDuration = 0x9B,
  kSimpleBlock = 0xA3,
};

constexpr uint64_t kUnknownSize = 0x00FFFFFFFFFFFFFFull;
constexpr std::string_view kVideoCodec = "V_UNCOMPRESSED";
constexpr std::string_view kAudioCodec = "A_PCM/INT/LIT";

// ---------------------------------------------------------------------------------------
// Writing elements.

void put_id(std::vector<uint8_t>& out, uint32_t id) {
  const int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
}

// The shortest size field for the value (all ones is reserved for "unknown").
void put_size(std::vector<uint8_t>& out, uint64_t size) {
  int length = 1;
  while (length < 8 && size >= (uint64_t{1} << (7 * length)) - 1) ++length;
  const uint64_t field = (uint64_t{1} << (7 * length)) | size;
  for (int i = length - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(field >> (8 * i)));
}

// An eight-byte size field, rewritten once the size is known.
void put_size8(std::vector<uint8_t>& out, uint64_t size) {
  out.push_back(0x01);
  for (int i = 6; i >= 0; --i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

void put_element(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& body) {
  put_id(out, id);
  put_size(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

void put_uint(std::vector<uint8_t>& out, uint32_t id, uint64_t value) {
  std::vector<uint8_t> body;
  int bytes = 1;
  while (bytes < 8 && (value >> (8 * bytes)) != 0) ++bytes;
  for (int i = bytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
  put_element(out, id, body);
}

void put_float(std::vector<uint8_t>& out, uint32_t id, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  std::vector<uint8_t> body;
  for (int i = 7; i >= 0; --i) body.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  put_element(out, id, body);
}

void put_string(std::vector<uint8_t>& out, uint32_t id, std::string_view text) {
  put_element(out, id, std::vector<uint8_t>(text.begin(), text.end()));
}

// ---------------------------------------------------------------------------------------
// The sink.

struct Track {
  bool video = true;
  uint32_t width = 0;
  uint32_t height = 0;
  bool input_set = false;
};

class MatroskaNativeFormat : public NativeFormat {
 public:
  MatroskaNativeFormat(uint32_t width, uint32_t height) : width(width), height(height) {}
  uint32_t width, height;
};

class MatroskaSample : public SourceSample {
 public:
  MatroskaSample(int64_t time, int64_t duration, std::vector<uint8_t> bytes)
      : time_(time), duration_(duration), bytes_(std::move(bytes)) {}
  Result<int64_t> time() override { return time_; }
  Result<std::span<const uint8_t>> bytes() override { return std::span<const uint8_t>(bytes_); }
  int64_t duration() const { return duration_; }

 private:
  int64_t time_, duration_;
  std::vector<uint8_t> bytes_;
};

class MatroskaSink : public SampleSink {
 public:
  MatroskaSink(fs::path path, std::ofstream file)
      : path_(std::move(path)), file_(std::move(file)) {}

  Result<uint32_t> add_stream(const StreamFormat& output) override {
    if (begun_) return standin_error(kInvalidRequest, "a stream added after writing began");
    const auto subtype = output.find(FormatKey::Subtype);
    if (subtype == static_cast<uint64_t>(MediaName::H264)) {
      const auto size = output.find(FormatKey::FrameSize);
      if (!size || pair_high(*size) == 0 || pair_low(*size) == 0) {
        return standin_error(kInvalidArgument, "a video stream without a frame size");
      }
      return add(Track{true, pair_high(*size), pair_low(*size), false});
    }
    if (subtype == static_cast<uint64_t>(MediaName::Aac)) return add(Track{false, 0, 0, false});
    return standin_error(kInvalidArgument, "an output type other than H.264 or AAC");
  }

  Result<void> set_input_format(uint32_t stream, const StreamFormat& input) override {
    if (stream >= tracks_.size()) return standin_error(kInvalidArgument, "no such stream");
    Track& track = tracks_[stream];
    const auto subtype = input.find(FormatKey::Subtype);
    if (track.video) {
      const auto size = input.find(FormatKey::FrameSize);
      if (subtype != static_cast<uint64_t>(MediaName::Rgb32) ||
          size != pack_pair(track.width, track.height) ||
          input.find(FormatKey::DefaultStride) != uint64_t{track.width} * 4) {
        return standin_error(kInvalidType, "the video input is not RGB32 of the stream's size");
      }
    } else if (subtype != static_cast<uint64_t>(MediaName::Pcm) ||
               input.find(FormatKey::AudioSamplesPerSecond) != 48000u ||
               input.find(FormatKey::AudioChannels) != 1u ||
               input.find(FormatKey::AudioBitsPerSample) != 16u) {
      return standin_error(kInvalidType, "the audio input is not 16-bit mono PCM at 48000 Hz");
    }
    track.input_set = true;
    return {};
  }

  Result<uint32_t> add_native_stream(const NativeFormat& format) override {
    if (begun_) return standin_error(kInvalidRequest, "a stream added after writing began");
    const auto* native = dynamic_cast<const MatroskaNativeFormat*>(&format);
    if (native == nullptr) return standin_error(kInvalidType, "a native type of another source");
    return add(Track{true, native->width, native->height, true});
  }

  Result<void> begin() override {
    if (begun_) return standin_error(kInvalidRequest, "writing began twice");
    for (const Track& track : tracks_) {
      if (!track.input_set) return standin_error(kInvalidRequest, "a stream without input type");
    }
    std::vector<uint8_t> head;
    std::vector<uint8_t> ebml;
    put_uint(ebml, kEbmlVersion, 1);
    put_uint(ebml, kEbmlReadVersion, 1);
    put_uint(ebml, kEbmlMaxIdLength, 4);
    put_uint(ebml, kEbmlMaxSizeLength, 8);
    put_string(ebml, kDocType, "matroska");
    put_uint(ebml, kDocTypeVersion, 4);
    put_uint(ebml, kDocTypeReadVersion, 2);
    put_element(head, kEbml, ebml);

    put_id(head, kSegment);
    segment_size_at_ = head.size();
    put_size8(head, 0);
    segment_start_ = head.size();

    std::vector<uint8_t> info;
    put_uint(info, kTimecodeScale, 100);
    put_string(info, kMuxingApp, "Tessivo test stand-in");
    put_string(info, kWritingApp, "Tessivo test stand-in");
    put_id(info, kDuration);
    put_size(info, 8);
    duration_in_info_ = info.size();
    for (int i = 0; i < 8; ++i) info.push_back(0);
    put_id(head, kInfo);
    put_size(head, info.size());
    duration_at_ = head.size() + duration_in_info_;
    head.insert(head.end(), info.begin(), info.end());

    std::vector<uint8_t> tracks;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      const Track& track = tracks_[i];
      std::vector<uint8_t> entry;
      put_uint(entry, kTrackNumber, i + 1);
      put_uint(entry, kTrackUid, i + 1);
      put_uint(entry, kTrackType, track.video ? 1 : 2);
      put_uint(entry, kFlagLacing, 0);
      put_string(entry, kCodecId, track.video ? kVideoCodec : kAudioCodec);
      std::vector<uint8_t> details;
      if (track.video) {
        put_uint(details, kPixelWidth, track.width);
        put_uint(details, kPixelHeight, track.height);
        put_element(details, kColourSpace, {'B', 'G', 'R', 'A'});
        put_element(entry, kVideo, details);
      } else {
        put_float(details, kSamplingFrequency, 48000.0);
        put_uint(details, kChannels, 1);
        put_uint(details, kBitDepth, 16);
        put_element(entry, kAudio, details);
      }
      put_element(tracks, kTrackEntry, entry);
    }
    put_element(head, kTracks, tracks);
    begun_ = true;
    return put(head);
  }

  Result<void> write_sample(uint32_t stream, std::size_t size,
                            const std::function<void(std::span<uint8_t>)>& fill, int64_t time,
                            int64_t duration) override {
    std::vector<uint8_t> data(size);
    fill(data);
    return write_block(stream, data, time, duration);
  }

  Result<void> write_native(uint32_t stream, SourceSample& sample) override {
    auto* ours = dynamic_cast<MatroskaSample*>(&sample);
    if (ours == nullptr) return standin_error(kInvalidType, "a sample of another source");
    auto time = ours->time();
    auto bytes = ours->bytes();
    return write_block(stream, *bytes, *time, ours->duration());
  }

  Result<void> finalize() override {
    if (!begun_ || finalized_) return standin_error(kInvalidRequest, "finalised out of order");
    finalized_ = true;
    const auto end = static_cast<uint64_t>(file_.tellp());
    std::vector<uint8_t> size;
    put_size8(size, end - segment_start_);
    file_.seekp(static_cast<std::streamoff>(segment_size_at_));
    file_.write(reinterpret_cast<const char*>(size.data()),
                static_cast<std::streamsize>(size.size()));
    std::vector<uint8_t> duration;
    put_float(duration, kDuration, static_cast<double>(end_time_));
    file_.seekp(static_cast<std::streamoff>(duration_at_));
    file_.write(reinterpret_cast<const char*>(duration.data() + duration.size() - 8), 8);
    file_.close();
    if (file_.fail()) return standin_error(kFail, "the file couldn't be finished");
    return {};
  }

 private:
  Result<uint32_t> add(Track track) {
    tracks_.push_back(track);
    return static_cast<uint32_t>(tracks_.size() - 1);
  }

  Result<void> write_block(uint32_t stream, std::span<const uint8_t> data, int64_t time,
                           int64_t duration) {
    if (!begun_ || finalized_) return standin_error(kInvalidRequest, "a sample out of order");
    if (stream >= tracks_.size()) return standin_error(kInvalidArgument, "no such stream");
    if (time < 0 || duration < 0) return standin_error(kInvalidArgument, "a negative time");
    std::vector<uint8_t> block;
    block.push_back(static_cast<uint8_t>(0x80 | (stream + 1)));  // the track number
    block.insert(block.end(), {0x00, 0x00, 0x00});  // time relative to the cluster, flags
    block.insert(block.end(), data.begin(), data.end());
    std::vector<uint8_t> group;
    put_element(group, kBlock, block);
    put_uint(group, kBlockDuration, static_cast<uint64_t>(duration));
    std::vector<uint8_t> cluster;
    put_uint(cluster, kTimecode, static_cast<uint64_t>(time));
    put_element(cluster, kBlockGroup, group);
    std::vector<uint8_t> out;
    put_element(out, kCluster, cluster);
    end_time_ = std::max(end_time_, time + duration);
    return put(out);
  }

  Result<void> put(const std::vector<uint8_t>& bytes) {
    file_.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    if (!file_) return standin_error(kFail, "the file couldn't be written");
    return {};
  }

  fs::path path_;
  std::ofstream file_;
  std::vector<Track> tracks_;
  bool begun_ = false;
  bool finalized_ = false;
  uint64_t segment_size_at_ = 0;
  uint64_t segment_start_ = 0;
  std::size_t duration_in_info_ = 0;
  uint64_t duration_at_ = 0;
  int64_t end_time_ = 0;
};

// ---------------------------------------------------------------------------------------
// Reading elements.

class ElementReader {
 public:
  explicit ElementReader(std::ifstream& file) : file_(file) {}

  struct Header {
    uint32_t id = 0;
    uint64_t size = 0;  // kUnknownSize when unknown
    uint64_t body = 0;  // the offset of its first byte
  };

  std::optional<Header> header() {
    Header h;
    const auto id = number(4, true);
    if (!id) return std::nullopt;
    h.id = static_cast<uint32_t>(*id);
    const auto size = number(8, false);
    if (!size) return std::nullopt;
    h.size = *size;
    h.body = position();
    return h;
  }

  uint64_t position() { return static_cast<uint64_t>(file_.tellg()); }
  bool seek(uint64_t at) {
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(file_);
  }
  bool bytes(uint64_t count, std::vector<uint8_t>& out) {
    if (count > (uint64_t{1} << 31)) return false;
    out.resize(count);
    file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    return static_cast<uint64_t>(file_.gcount()) == count;
  }
  std::optional<uint64_t> uint(uint64_t size) {
    std::vector<uint8_t> b;
    if (size > 8 || !bytes(size, b)) return std::nullopt;
    uint64_t value = 0;
    for (uint8_t byte : b) value = value << 8 | byte;
    return value;
  }

 private:
  // An EBML variable-length number; IDs keep their marker bits.
  std::optional<uint64_t> number(int max_length, bool keep_marker) {
    const int first = file_.get();
    if (first == std::char_traits<char>::eof() || first == 0) return std::nullopt;
    const int length = std::countl_zero(static_cast<uint8_t>(first)) + 1;
    if (length > max_length) return std::nullopt;
    uint64_t value = keep_marker ? static_cast<uint64_t>(first)
                                 : static_cast<uint64_t>(first & (0xFF >> length));
    bool all_ones = value == static_cast<uint64_t>(0xFF >> length);
    for (int i = 1; i < length; ++i) {
      const int next = file_.get();
      if (next == std::char_traits<char>::eof()) return std::nullopt;
      value = value << 8 | static_cast<uint64_t>(next);
      all_ones = all_ones && next == 0xFF;
    }
    if (!keep_marker && all_ones) return kUnknownSize;
    return value;
  }

  std::ifstream& file_;
};

class MatroskaSource : public SampleSource {
 public:
  static Result<std::unique_ptr<SampleSource>> open(const fs::path& path) {
    auto source = std::unique_ptr<MatroskaSource>(new MatroskaSource());
    source->file_.open(path, std::ios::binary);
    if (!source->file_) return standin_error(kFail, "the file can't be opened");
    if (auto read = source->read_head(); !read) return std::unexpected(read.error());
    return std::unique_ptr<SampleSource>(std::move(source));
  }

  Result<void> set_output_format(const StreamFormat& format) override {
    if (format.find(FormatKey::Subtype) != static_cast<uint64_t>(MediaName::Rgb32)) {
      return standin_error(kInvalidType, "only RGB32 frames");
    }
    return {};
  }

  Result<SourceFormat> current_format() override {
    SourceFormat format;
    format.subtype = MediaName::Rgb32;
    format.frame_width = width_;
    format.frame_height = height_;
    return format;
  }

  Result<std::unique_ptr<NativeFormat>> native_format() override {
    return std::unique_ptr<NativeFormat>(new MatroskaNativeFormat(width_, height_));
  }

  Result<SourceRead> read() override {
    while (queue_.empty()) {
      if (at_end_) return SourceRead{kEndOfStream, 0, nullptr};
      if (auto more = read_cluster(); !more) return std::unexpected(more.error());
    }
    SourceRead read = std::move(queue_.front());
    queue_.pop_front();
    return read;
  }

  Error failure(int32_t code) const override { return Error::platform(code, ""); }

 private:
  MatroskaSource() : reader_(file_) {}

  Result<void> read_head() {
    auto ebml = reader_.header();
    if (!ebml || ebml->id != kEbml) return standin_error(kInvalidType, "not a Matroska file");
    std::string doc_type;
    const uint64_t ebml_end = ebml->body + ebml->size;
    while (reader_.position() < ebml_end) {
      auto h = reader_.header();
      if (!h) return standin_error(kInvalidType, "a broken EBML header");
      std::vector<uint8_t> body;
      if (!reader_.bytes(h->size, body)) return standin_error(kInvalidType, "a short EBML header");
      if (h->id == kDocType) doc_type.assign(body.begin(), body.end());
    }
    if (doc_type.find("matroska") != 0) return standin_error(kInvalidType, "not a Matroska file");
    auto segment = reader_.header();
    if (!segment || segment->id != kSegment) return standin_error(kInvalidType, "no segment");
    segment_end_ = segment->size == kUnknownSize ? UINT64_MAX : segment->body + segment->size;
    for (;;) {
      const uint64_t at = reader_.position();
      if (at >= segment_end_) break;
      auto h = reader_.header();
      if (!h) break;
      if (h->id == kCluster) {
        reader_.seek(at);
        break;
      }
      if (h->size == kUnknownSize) return standin_error(kInvalidType, "an element of unknown size");
      if (h->id == kInfo) {
        if (auto info = read_info(h->body + h->size); !info) return info;
      } else if (h->id == kTracks) {
        if (auto tracks = read_tracks(h->body + h->size); !tracks) return tracks;
      }
      reader_.seek(h->body + h->size);
    }
    if (track_ == 0) return standin_error(kInvalidType, "no video track");
    return {};
  }

  Result<void> read_info(uint64_t end) {
    while (reader_.position() < end) {
      auto h = reader_.header();
      if (!h) return standin_error(kInvalidType, "a broken Info");
      if (h->id == kTimecodeScale) {
        auto scale = reader_.uint(h->size);
        if (!scale || *scale == 0) return standin_error(kInvalidType, "a broken time code scale");
        scale_ = *scale;
      }
      reader_.seek(h->body + h->size);
    }
    return {};
  }

  Result<void> read_tracks(uint64_t end) {
    while (reader_.position() < end) {
      auto h = reader_.header();
      if (!h) return standin_error(kInvalidType, "broken Tracks");
      if (h->id == kTrackEntry && track_ == 0) {
        if (auto entry = read_entry(h->body + h->size); !entry) return entry;
      }
      reader_.seek(h->body + h->size);
    }
    return {};
  }

  Result<void> read_entry(uint64_t end) {
    uint64_t number = 0, type = 0, width = 0, height = 0;
    std::string codec, colour;
    while (reader_.position() < end) {
      auto h = reader_.header();
      if (!h) return standin_error(kInvalidType, "a broken TrackEntry");
      std::vector<uint8_t> body;
      if (h->id == kTrackNumber) number = reader_.uint(h->size).value_or(0);
      if (h->id == kTrackType) type = reader_.uint(h->size).value_or(0);
      if (h->id == kCodecId && reader_.bytes(h->size, body)) codec.assign(body.begin(), body.end());
      if (h->id == kVideo) {
        const uint64_t video_end = h->body + h->size;
        while (reader_.position() < video_end) {
          auto v = reader_.header();
          if (!v) return standin_error(kInvalidType, "a broken Video");
          if (v->id == kPixelWidth) width = reader_.uint(v->size).value_or(0);
          if (v->id == kPixelHeight) height = reader_.uint(v->size).value_or(0);
          if (v->id == kColourSpace && reader_.bytes(v->size, body)) {
            colour.assign(body.begin(), body.end());
          }
          reader_.seek(v->body + v->size);
        }
      }
      reader_.seek(h->body + h->size);
    }
    if (type != 1) return {};
    if (codec != kVideoCodec || colour != "BGRA" || width == 0 || height == 0 || width > 65535 ||
        height > 65535 || number == 0 || number > 126) {
      return standin_error(kInvalidType, "a video track other than uncompressed BGRA");
    }
    track_ = number;
    width_ = static_cast<uint32_t>(width);
    height_ = static_cast<uint32_t>(height);
    return {};
  }

  // The next cluster's blocks of the video track into the queue.
  Result<void> read_cluster() {
    const uint64_t at = reader_.position();
    if (at >= segment_end_) {
      at_end_ = true;
      return {};
    }
    auto h = reader_.header();
    if (!h) {
      at_end_ = true;
      return {};
    }
    if (h->size == kUnknownSize) return standin_error(kInvalidType, "a cluster of unknown size");
    const uint64_t end = h->body + h->size;
    if (h->id != kCluster) {
      reader_.seek(end);
      return {};
    }
    uint64_t cluster_time = 0;
    while (reader_.position() < end) {
      auto e = reader_.header();
      if (!e) return standin_error(kInvalidType, "a broken cluster");
      if (e->id == kTimecode) cluster_time = reader_.uint(e->size).value_or(0);
      if (e->id == kSimpleBlock) {
        if (auto block = read_block(e->size, cluster_time, std::nullopt); !block) return block;
      }
      if (e->id == kBlockGroup) {
        if (auto group = read_group(e->body + e->size, cluster_time); !group) return group;
      }
      reader_.seek(e->body + e->size);
    }
    reader_.seek(end);
    return {};
  }

  Result<void> read_group(uint64_t end, uint64_t cluster_time) {
    std::optional<uint64_t> block_at, block_size, duration;
    while (reader_.position() < end) {
      auto e = reader_.header();
      if (!e) return standin_error(kInvalidType, "a broken block group");
      if (e->id == kBlock) block_at = e->body, block_size = e->size;
      if (e->id == kBlockDuration) duration = reader_.uint(e->size);
      reader_.seek(e->body + e->size);
    }
    if (!block_at) return {};
    reader_.seek(*block_at);
    auto read = read_block(*block_size, cluster_time, duration);
    reader_.seek(end);
    return read;
  }

  Result<void> read_block(uint64_t size, uint64_t cluster_time, std::optional<uint64_t> duration) {
    std::vector<uint8_t> body;
    if (size < 4 || !reader_.bytes(size, body)) return standin_error(kInvalidType, "a short block");
    if ((body[0] & 0x80) == 0) return standin_error(kInvalidType, "a long track number");
    if ((body[0] & 0x7F) != track_) return {};
    if (body[3] & 0x06) return standin_error(kInvalidType, "a laced block");
    const auto relative = static_cast<int16_t>(body[1] << 8 | body[2]);
    const auto ticks = [this](int64_t units) { return units * static_cast<int64_t>(scale_) / 100; };
    const int64_t time = ticks(static_cast<int64_t>(cluster_time) + relative);
    const int64_t length = duration ? ticks(static_cast<int64_t>(*duration)) : 0;
    body.erase(body.begin(), body.begin() + 4);
    queue_.push_back(
        SourceRead{0, time, std::make_unique<MatroskaSample>(time, length, std::move(body))});
    return {};
  }

  std::ifstream file_;
  ElementReader reader_;
  uint64_t segment_end_ = 0;
  uint64_t scale_ = 1'000'000;  // Matroska's default
  uint64_t track_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool at_end_ = false;
  std::deque<SourceRead> queue_;
};

}  // namespace

bool is_matroska_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 4> magic{};
  file.read(magic.data(), magic.size());
  return file.gcount() == 4 && std::memcmp(magic.data(), "\x1A\x45\xDF\xA3", 4) == 0;
}

Result<std::unique_ptr<SampleSink>> open_matroska_sink(const fs::path& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return standin_error(kFail, "the file can't be created");
  return std::unique_ptr<SampleSink>(new MatroskaSink(path, std::move(file)));
}

Result<std::unique_ptr<SampleSource>> open_matroska_source(const fs::path& path, SourceMode) {
  return MatroskaSource::open(path);
}

}  // namespace tessivo
