#pragma once
// The tests' stand-in for the platform's video files: a sample sink and source on Matroska
// files that programs of others (ffprobe, ffmpeg) read as they are. Video is uncompressed
// BGRA (V_UNCOMPRESSED, colour space "BGRA"), sound 16-bit mono PCM at 48000 Hz
// (A_PCM/INT/LIT) in place of AAC; the time code scale is 100 ns, so times stay exact; every
// block has a cluster of its own and its duration. Files are Matroska whatever their
// extension. Never part of the program.

#include <filesystem>
#include <memory>

#include "base/error.h"
#include "video/sample_io.h"

namespace tessivo {

// True when the file begins with EBML's magic number.
bool is_matroska_file(const std::filesystem::path& path);

// Creates (or empties) the file at once, as the platform's sink writer does.
Result<std::unique_ptr<SampleSink>> open_matroska_sink(const std::filesystem::path& path);
// The first video track of a Matroska file; only RGB32 output is offered.
Result<std::unique_ptr<SampleSource>> open_matroska_source(const std::filesystem::path& path,
                                                           SourceMode mode);

}  // namespace tessivo
