/*
 * Compresses and decompresses whole gzip streams held in memory, using zlib. Compress does its
 * work in one call into a buffer sized for the worst case, while Decompress goes chunk by chunk
 * because the output size is unknown and has to stay within the caller's limit. Both release the
 * zlib state before they throw for a failed stream.
 */
#include "engine/platform/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace eng {
namespace {

// deflateInit2/inflateInit2 window bits: 15, plus 16 for the gzip wrapper.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kChunk = 16 * 1024;

}  // namespace

std::vector<uint8_t> Gzip::Compress(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw GzipError("gzip: cannot start the compressor");
  }
  // deflateBound gives the largest possible result, which lets a single deflate call with Z_FINISH
  // reach the end of the stream.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // Cuts the worst-case buffer down to the bytes really written.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw GzipError("gzip: compression did not finish");
  return out;
}

std::vector<uint8_t> Gzip::Decompress(const std::vector<uint8_t>& input, std::size_t maxOutputBytes) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) throw GzipError("gzip: cannot start the decompressor");
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  std::vector<uint8_t> out;
  uint8_t chunk[kChunk];
  int result = Z_OK;
  std::string failure;
  while (result != Z_STREAM_END) {
    stream.next_out = chunk;
    stream.avail_out = kChunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) {
      // zlib leaves no message when it merely cannot go on; for empty input that is Z_BUF_ERROR,
      // reported as truncated.
      failure = stream.msg ? stream.msg : (result == Z_BUF_ERROR ? "truncated stream" : "damaged stream");
      break;
    }
    const std::size_t produced = kChunk - stream.avail_out;
    // Checked before the chunk is appended, so the result never grows past the limit: 6 bytes
    // against a limit of 5 stop here with nothing stored.
    if (out.size() + produced > maxOutputBytes) {
      failure = "decompressed data exceeds " + std::to_string(maxOutputBytes) + " bytes";
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (result == Z_OK && produced == 0 && stream.avail_in == 0) {
      failure = "truncated stream";
      break;
    }
  }
  // inflate stops reading at the end of the stream, so input left over did not belong to it.
  if (failure.empty() && stream.avail_in != 0) failure = "data after the end of the stream";
  // Failures leave the loop by break rather than by throwing, so this call still runs for them.
  inflateEnd(&stream);
  if (!failure.empty()) throw GzipError("gzip: " + failure);
  return out;
}

}  // namespace eng
