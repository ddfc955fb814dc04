#pragma once
// A sample sink that records what it is given and a sample source that plays a script, so
// that the writer's and the reader's steps can be watched one by one.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "video/sample_io.h"

namespace tessivo::test {

struct SinkLog {
  struct Sample {
    uint32_t stream;
    std::vector<uint8_t> bytes;
    int64_t time;
    int64_t duration;
  };
  std::vector<std::string> calls;  // "add_stream", "set_input 0", "begin", "finalize"...
  std::vector<StreamFormat> outputs;
  std::vector<StreamFormat> inputs;
  std::vector<Sample> samples;
  // The call that fails with E_FAIL, by its name ("write_sample", "finalize"...), and from
  // which sample on.
  std::string fail_call;
  std::size_t fail_from_sample = 0;
};

class RecordingSink : public SampleSink {
 public:
  explicit RecordingSink(SinkLog& log) : log_(log) {}

  Result<uint32_t> add_stream(const StreamFormat& output) override {
    if (auto f = check("add_stream"); !f) return std::unexpected(f.error());
    log_.outputs.push_back(output);
    return static_cast<uint32_t>(log_.outputs.size() - 1);
  }
  Result<void> set_input_format(uint32_t stream, const StreamFormat& input) override {
    log_.inputs.push_back(input);
    return check("set_input " + std::to_string(stream));
  }
  Result<uint32_t> add_native_stream(const NativeFormat&) override {
    log_.calls.push_back("add_native_stream");
    return 0u;
  }
  Result<void> begin() override { return check("begin"); }
  Result<void> write_sample(uint32_t stream, std::size_t size,
                            const std::function<void(std::span<uint8_t>)>& fill, int64_t time,
                            int64_t duration) override {
    if (log_.fail_call == "write_sample" && log_.samples.size() >= log_.fail_from_sample) {
      return std::unexpected(Error::platform(static_cast<int32_t>(0x80004005u), "Sink failed"));
    }
    std::vector<uint8_t> bytes(size, 0xCD);  // fill must write every byte
    fill(bytes);
    log_.samples.push_back({stream, std::move(bytes), time, duration});
    return {};
  }
  Result<void> write_native(uint32_t, SourceSample&) override { return check("write_native"); }
  Result<void> finalize() override { return check("finalize"); }

 private:
  Result<void> check(std::string call) {
    log_.calls.push_back(call);
    if (call == log_.fail_call) {
      return std::unexpected(Error::platform(static_cast<int32_t>(0x80004005u), "Sink failed"));
    }
    return {};
  }
  SinkLog& log_;
};

inline SourceFormat rgb32(uint32_t width, uint32_t height) {
  SourceFormat f;
  f.subtype = MediaName::Rgb32;
  f.frame_width = width;
  f.frame_height = height;
  return f;
}

class BytesSample : public SourceSample {
 public:
  BytesSample(int64_t time, std::vector<uint8_t> bytes) : time_(time), bytes_(std::move(bytes)) {}
  Result<int64_t> time() override { return time_; }
  Result<std::span<const uint8_t>> bytes() override { return std::span<const uint8_t>(bytes_); }

 private:
  int64_t time_;
  std::vector<uint8_t> bytes_;
};

// One step of a source's script: a read (with or without a sample), a new current format, or
// a failing read.
struct ScriptStep {
  uint32_t flags = 0;
  int64_t time = 0;
  std::optional<std::vector<uint8_t>> bytes;
  std::optional<SourceFormat> format;  // becomes current before the read is handed out
  bool fails = false;
};

class ScriptedSource : public SampleSource {
 public:
  ScriptedSource(SourceFormat format, std::vector<MediaName> accepted,
                 std::deque<ScriptStep> script)
      : format_(format), accepted_(std::move(accepted)), script_(std::move(script)) {}

  // Every subtype asked for, in order, kept beyond the source's life.
  std::vector<MediaName>* asked = nullptr;

  Result<void> set_output_format(const StreamFormat& format) override {
    const auto subtype = static_cast<MediaName>(format.find(FormatKey::Subtype).value_or(0));
    if (asked) asked->push_back(subtype);
    for (MediaName a : accepted_) {
      if (a == subtype) {
        format_.subtype = subtype;
        return {};
      }
    }
    return std::unexpected(failure(static_cast<int32_t>(0xC00D5212u)));  // no codec
  }
  Result<SourceFormat> current_format() override { return format_; }
  Result<std::unique_ptr<NativeFormat>> native_format() override {
    return std::unexpected(failure(static_cast<int32_t>(0x80004001u)));
  }
  Result<SourceRead> read() override {
    if (script_.empty()) return SourceRead{kEndOfStream, 0, nullptr};
    ScriptStep step = std::move(script_.front());
    script_.pop_front();
    if (step.fails) return std::unexpected(failure(static_cast<int32_t>(0x80004005u)));
    if (step.format) format_ = *step.format;
    SourceRead read{step.flags, step.time, nullptr};
    if (step.bytes) read.sample = std::make_unique<BytesSample>(step.time, std::move(*step.bytes));
    return read;
  }
  Error failure(int32_t code) const override { return Error::platform(code, "Scripted"); }

 private:
  SourceFormat format_;
  std::vector<MediaName> accepted_;
  std::deque<ScriptStep> script_;
};

}  // namespace tessivo::test
