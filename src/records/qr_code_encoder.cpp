#include "src/records/qr_code_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <limits>
#include <stdexcept>

namespace qm {

namespace {

constexpr int kLevels = 4;
constexpr int kVersions = QrCodeEncoder::MaxVersion + 1;

// The error-correction characteristics of ISO/IEC 18004, by level (L, M, Q, H) and version
// (index 0 unused).
constexpr std::array<std::array<int8_t, kVersions>, kLevels> kEccCodewordsPerBlock = {{
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};

constexpr std::array<std::array<int8_t, kVersions>, kLevels> kNumErrorCorrectionBlocks = {{
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

constexpr int kPenaltyN1 = 3;
constexpr int kPenaltyN2 = 3;
constexpr int kPenaltyN3 = 40;
constexpr int kPenaltyN4 = 10;

int LevelIndex(QrErrorCorrectionLevel ec) {
  const int i = static_cast<int>(ec);
  if (i < 0 || i >= kLevels) throw std::invalid_argument("Unknown error-correction level");
  return i;
}

void CheckVersion(int version) {
  if (version < QrCodeEncoder::MinVersion || version > QrCodeEncoder::MaxVersion) {
    throw std::invalid_argument("Version out of range");
  }
}

int CharCountBits(int version) { return version <= 9 ? 8 : 16; }

bool MaskSelects(int mask, int x, int y) {
  switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    case 7: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    default: throw std::invalid_argument("Mask out of range");
  }
}

// The finder-like pattern rule over one line: the lengths of its last seven runs, newest first.
// The line is taken as bordered by light modules as long as the line itself.
class RunHistory {
 public:
  explicit RunHistory(int lineLength) : lineLength_(lineLength) {}

  void Add(int runLength) {
    if (history_[0] == 0) runLength += lineLength_;
    std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
    history_[0] = runLength;
  }

  // Patterns dark-light-dark-light-dark of 1:1:3:1:1 with four light modules on one side.
  int CountPatterns() const {
    const int n = history_[1];
    const bool core = n > 0 && history_[2] == n && history_[3] == n * 3 && history_[4] == n && history_[5] == n;
    return (core && history_[0] >= n * 4 && history_[6] >= n ? 1 : 0) +
           (core && history_[6] >= n * 4 && history_[0] >= n ? 1 : 0);
  }

  int TerminateAndCount(bool runDark, int runLength) {
    if (runDark) {
      Add(runLength);
      runLength = 0;
    }
    Add(runLength + lineLength_);
    return CountPatterns();
  }

 private:
  int lineLength_;
  std::array<int, 7> history_{};
};

// Rules 1 and 3 along one line of `size` modules, read through `at(i)`.
template <class At>
long LinePenalty(int size, At at) {
  long result = 0;
  bool runDark = false;
  int run = 0;
  RunHistory history(size);
  for (int i = 0; i < size; ++i) {
    const bool dark = at(i);
    if (dark == runDark) {
      ++run;
      if (run == 5) {
        result += kPenaltyN1;
      } else if (run > 5) {
        ++result;
      }
    } else {
      history.Add(run);
      if (!runDark) result += history.CountPatterns() * kPenaltyN3;
      runDark = dark;
      run = 1;
    }
  }
  return result + history.TerminateAndCount(runDark, run) * kPenaltyN3;
}

}  // namespace

// ---- BitBuffer ----

void QrCodeEncoder::BitBuffer::AppendBits(uint32_t value, int length) {
  if (length < 0 || length > 31 || (value >> length) != 0) throw std::invalid_argument("Value out of range");
  for (int i = length - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((value >> i) & 1));
}

std::vector<uint8_t> QrCodeEncoder::BitBuffer::ToBytes() const {
  std::vector<uint8_t> bytes((bits_.size() + 7) / 8);
  for (size_t i = 0; i < bits_.size(); ++i) bytes[i >> 3] |= static_cast<uint8_t>(bits_[i] << (7 - (i & 7)));
  return bytes;
}

// ---- ReedSolomon ----

QrCodeEncoder::ReedSolomon::ReedSolomon(int degree) {
  if (degree < 1 || degree > 255) throw std::invalid_argument("Degree out of range");
  // Start from the monomial 1 and multiply by (x - r) for each root r.
  coefficients_.assign(static_cast<size_t>(degree), 0);
  coefficients_.back() = 1;
  uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    for (size_t j = 0; j < coefficients_.size(); ++j) {
      coefficients_[j] = Multiply(coefficients_[j], root);
      if (j + 1 < coefficients_.size()) coefficients_[j] ^= coefficients_[j + 1];
    }
    root = Multiply(root, 0x02);
  }
}

std::vector<uint8_t> QrCodeEncoder::ReedSolomon::Remainder(std::span<const uint8_t> data) const {
  std::vector<uint8_t> result(coefficients_.size());
  for (const uint8_t b : data) {
    const uint8_t factor = b ^ result.front();
    std::rotate(result.begin(), result.begin() + 1, result.end());
    result.back() = 0;
    for (size_t i = 0; i < result.size(); ++i) result[i] ^= Multiply(coefficients_[i], factor);
  }
  return result;
}

uint8_t QrCodeEncoder::ReedSolomon::Multiply(uint8_t a, uint8_t b) {
  // Russian peasant multiplication modulo x^8 + x^4 + x^3 + x^2 + 1.
  int z = 0;
  for (int i = 7; i >= 0; --i) {
    z = (z << 1) ^ ((z >> 7) * 0x11D);
    z ^= ((b >> i) & 1) * a;
  }
  return static_cast<uint8_t>(z);
}

// ---- Tables ----

int QrCodeEncoder::EccCodewordsPerBlock(int version, QrErrorCorrectionLevel ec) {
  CheckVersion(version);
  return kEccCodewordsPerBlock[static_cast<size_t>(LevelIndex(ec))][static_cast<size_t>(version)];
}

int QrCodeEncoder::NumErrorCorrectionBlocks(int version, QrErrorCorrectionLevel ec) {
  CheckVersion(version);
  return kNumErrorCorrectionBlocks[static_cast<size_t>(LevelIndex(ec))][static_cast<size_t>(version)];
}

int QrCodeEncoder::EcFormatBits(QrErrorCorrectionLevel ec) {
  static constexpr int kBits[kLevels] = {1, 0, 3, 2};
  return kBits[LevelIndex(ec)];
}

int QrCodeEncoder::GetNumRawDataModules(int version) {
  CheckVersion(version);
  int result = (16 * version + 128) * version + 64;
  if (version >= 2) {
    const int a = version / 7 + 2;
    result -= (25 * a - 10) * a - 55;
    if (version >= 7) result -= 36;
  }
  return result;
}

int QrCodeEncoder::GetNumDataCodewords(int version, QrErrorCorrectionLevel ec) {
  return GetNumRawDataModules(version) / 8 - EccCodewordsPerBlock(version, ec) * NumErrorCorrectionBlocks(version, ec);
}

int QrCodeEncoder::ChooseVersion(size_t dataBytes, QrErrorCorrectionLevel ec) {
  if (dataBytes > static_cast<size_t>(std::numeric_limits<int>::max() / 8)) return -1;
  const long long bits = 8LL * static_cast<long long>(dataBytes);
  for (int version = MinVersion; version <= MaxVersion; ++version) {
    if (4 + CharCountBits(version) + bits <= 8LL * GetNumDataCodewords(version, ec)) return version;
  }
  return -1;
}

std::vector<int> QrCodeEncoder::AlignmentPatternPositions(int version) {
  CheckVersion(version);
  if (version == 1) return {};
  const int n = version / 7 + 2;
  const int step = version == 32 ? 26 : 2 * ((4 * version + 2 * n + 1) / (2 * n - 2));
  std::vector<int> result(static_cast<size_t>(n));
  result[0] = 6;
  int pos = 4 * version + 10;
  for (int i = n - 1; i >= 1; --i, pos -= step) result[static_cast<size_t>(i)] = pos;
  return result;
}

// ---- Symbol ----

QrCodeEncoder::WorkGrid::WorkGrid(int version)
    : version(version),
      size(4 * version + 17),
      modules(static_cast<size_t>(size) * static_cast<size_t>(size), -1),
      isData(modules.size(), 0) {
  CheckVersion(version);
}

void QrCodeEncoder::DrawFunctionPatterns(WorkGrid& grid) {
  const int size = grid.size;
  auto set = [&grid](int x, int y, bool dark) { grid.At(x, y) = dark ? 1 : 0; };

  // Finders with their separators: dark ring, light ring, dark core, light border inside the symbol.
  for (const auto& [cx, cy] : {std::pair{3, 3}, std::pair{size - 4, 3}, std::pair{3, size - 4}}) {
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = cx + dx;
        const int y = cy + dy;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        const int dist = std::max(std::abs(dx), std::abs(dy));
        set(x, y, dist != 2 && dist != 4);
      }
    }
  }

  const std::vector<int> align = AlignmentPatternPositions(grid.version);
  const size_t last = align.empty() ? 0 : align.size() - 1;
  for (size_t i = 0; i < align.size(); ++i) {
    for (size_t j = 0; j < align.size(); ++j) {
      if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) set(align[i] + dx, align[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
      }
    }
  }

  for (int i = 8; i <= size - 9; ++i) {
    set(6, i, i % 2 == 0);
    set(i, 6, i % 2 == 0);
  }
  set(8, size - 8, true);

  // Placeholders, so that format and version modules are not taken for data.
  DrawFormatBits(grid, QrErrorCorrectionLevel::M, 0);
  DrawVersion(grid);
}

std::vector<uint8_t> QrCodeEncoder::CreateDataCodewords(std::span<const uint8_t> data, int version,
                                                        QrErrorCorrectionLevel ecLevel) {
  const int dataCodewords = GetNumDataCodewords(version, ecLevel);
  const size_t capacity = static_cast<size_t>(dataCodewords) * 8;
  const int countBits = CharCountBits(version);
  if (4 + countBits + data.size() * 8 > capacity) {
    throw std::invalid_argument("Data does not fit in chosen QR version");
  }

  BitBuffer bits;
  bits.AppendBits(0x4, 4);
  bits.AppendBits(static_cast<uint32_t>(data.size()), countBits);
  for (const uint8_t b : data) bits.AppendBits(b, 8);
  bits.AppendBits(0, static_cast<int>(std::min<size_t>(4, capacity - bits.size())));
  bits.AppendBits(0, static_cast<int>((8 - bits.size() % 8) % 8));
  for (uint8_t pad = 0xEC; bits.size() < capacity; pad ^= 0xEC ^ 0x11) bits.AppendBits(pad, 8);
  const std::vector<uint8_t> codewords = bits.ToBytes();

  const int numBlocks = NumErrorCorrectionBlocks(version, ecLevel);
  const int eccLength = EccCodewordsPerBlock(version, ecLevel);
  const int shortBlocks = numBlocks - dataCodewords % numBlocks;
  const int shortLength = dataCodewords / numBlocks;
  const ReedSolomon rs(eccLength);

  std::vector<std::span<const uint8_t>> dataBlocks;
  std::vector<std::vector<uint8_t>> eccBlocks;
  size_t offset = 0;
  for (int i = 0; i < numBlocks; ++i) {
    const size_t length = static_cast<size_t>(shortLength + (i < shortBlocks ? 0 : 1));
    const auto block = std::span(codewords).subspan(offset, length);
    offset += length;
    dataBlocks.push_back(block);
    eccBlocks.push_back(rs.Remainder(block));
  }

  std::vector<uint8_t> result;
  result.reserve(static_cast<size_t>(GetNumRawDataModules(version) / 8));
  for (size_t i = 0; i <= static_cast<size_t>(shortLength); ++i) {
    for (const auto& block : dataBlocks) {
      if (i < block.size()) result.push_back(block[i]);
    }
  }
  for (size_t i = 0; i < static_cast<size_t>(eccLength); ++i) {
    for (const auto& block : eccBlocks) result.push_back(block[i]);
  }
  return result;
}

void QrCodeEncoder::DrawCodewords(WorkGrid& grid, std::span<const uint8_t> codewords) {
  const int size = grid.size;
  const size_t totalBits = codewords.size() * 8;
  size_t bit = 0;
  for (int right = size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;  // the vertical timing column
    const bool upward = ((right + 1) & 2) == 0;
    for (int vert = 0; vert < size; ++vert) {
      const int y = upward ? size - 1 - vert : vert;
      for (int j = 0; j < 2; ++j) {
        const int x = right - j;
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
        if (!grid.isData[i]) continue;
        if (bit < totalBits) {
          grid.modules[i] = static_cast<int8_t>((codewords[bit >> 3] >> (7 - (bit & 7))) & 1);
          ++bit;
        } else {
          grid.modules[i] = 0;
        }
      }
    }
  }
}

void QrCodeEncoder::ApplyMask(WorkGrid& grid, int mask) {
  if (mask < 0 || mask > 7) throw std::invalid_argument("Mask out of range");
  const int size = grid.size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
      if (grid.isData[i] && MaskSelects(mask, x, y)) grid.modules[i] ^= 1;
    }
  }
}

uint32_t QrCodeEncoder::FormatBits(QrErrorCorrectionLevel ecLevel, int mask) {
  if (mask < 0 || mask > 7) throw std::invalid_argument("Mask out of range");
  const uint32_t data = static_cast<uint32_t>(EcFormatBits(ecLevel) << 3 | mask);
  uint32_t rem = data;
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  return (data << 10 | rem) ^ 0x5412;
}

void QrCodeEncoder::DrawFormatBits(WorkGrid& grid, QrErrorCorrectionLevel ecLevel, int mask) {
  const uint32_t bits = FormatBits(ecLevel, mask);
  const int size = grid.size;
  auto bit = [bits](int i) -> int8_t { return static_cast<int8_t>((bits >> i) & 1); };
  for (int i = 0; i <= 5; ++i) grid.At(8, i) = bit(i);
  grid.At(8, 7) = bit(6);
  grid.At(8, 8) = bit(7);
  grid.At(7, 8) = bit(8);
  for (int i = 9; i < 15; ++i) grid.At(14 - i, 8) = bit(i);
  for (int i = 0; i < 8; ++i) grid.At(size - 1 - i, 8) = bit(i);
  for (int i = 8; i < 15; ++i) grid.At(8, size - 15 + i) = bit(i);
  grid.At(8, size - 8) = 1;
}

uint32_t QrCodeEncoder::VersionBits(int version) {
  CheckVersion(version);
  uint32_t rem = static_cast<uint32_t>(version);
  for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
  return static_cast<uint32_t>(version) << 12 | rem;
}

void QrCodeEncoder::DrawVersion(WorkGrid& grid) {
  if (grid.version < 7) return;
  const uint32_t bits = VersionBits(grid.version);
  for (int i = 0; i < 18; ++i) {
    const auto dark = static_cast<int8_t>((bits >> i) & 1);
    const int a = grid.size - 11 + i % 3;
    const int b = i / 3;
    grid.At(a, b) = dark;
    grid.At(b, a) = dark;
  }
}

long QrCodeEncoder::CalculatePenalty(const WorkGrid& grid) {
  const int size = grid.size;
  const int8_t* m = grid.modules.data();
  long result = 0;
  for (int y = 0; y < size; ++y) {
    const int8_t* row = m + static_cast<ptrdiff_t>(y) * size;
    result += LinePenalty(size, [row](int x) { return row[x] == 1; });
  }
  for (int x = 0; x < size; ++x) {
    result += LinePenalty(size, [m, x, size](int y) { return m[static_cast<ptrdiff_t>(y) * size + x] == 1; });
  }
  for (int y = 0; y + 1 < size; ++y) {
    const int8_t* row = m + static_cast<ptrdiff_t>(y) * size;
    const int8_t* next = row + size;
    for (int x = 0; x + 1 < size; ++x) {
      const int8_t c = row[x];
      if (c == row[x + 1] && c == next[x] && c == next[x + 1]) result += kPenaltyN2;
    }
  }
  long dark = 0;
  for (const int8_t c : grid.modules) dark += c == 1;
  const long total = static_cast<long>(size) * size;
  const long k = (std::labs(dark * 20 - total * 10) + total - 1) / total - 1;
  return result + k * kPenaltyN4;
}

int QrCodeEncoder::ChooseMask(const WorkGrid& grid, QrErrorCorrectionLevel ecLevel) {
  int best = 0;
  long bestPenalty = std::numeric_limits<long>::max();
  WorkGrid trial = grid;
  for (int mask = 0; mask < 8; ++mask) {
    trial.modules = grid.modules;
    ApplyMask(trial, mask);
    DrawFormatBits(trial, ecLevel, mask);
    DrawVersion(trial);
    const long penalty = CalculatePenalty(trial);
    if (penalty < bestPenalty) {
      bestPenalty = penalty;
      best = mask;
    }
  }
  return best;
}

QrCodeEncoder::ModuleRows QrCodeEncoder::EncodeModules(std::span<const uint8_t> data, int version,
                                                       QrErrorCorrectionLevel ecLevel) {
  WorkGrid grid(version);
  DrawFunctionPatterns(grid);
  for (size_t i = 0; i < grid.modules.size(); ++i) grid.isData[i] = grid.modules[i] < 0;
  DrawCodewords(grid, CreateDataCodewords(data, version, ecLevel));
  const int mask = ChooseMask(grid, ecLevel);
  ApplyMask(grid, mask);
  DrawFormatBits(grid, ecLevel, mask);
  DrawVersion(grid);

  ModuleRows rows(static_cast<size_t>(grid.size), std::vector<bool>(static_cast<size_t>(grid.size)));
  for (int y = 0; y < grid.size; ++y) {
    for (int x = 0; x < grid.size; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = grid.At(x, y) == 1;
  }
  return rows;
}

QrCodeEncoder::ModuleRows QrCodeEncoder::AddQuietZone(const ModuleRows& modules, int quietZone) {
  quietZone = std::max(quietZone, 0);
  const size_t side = modules.size() + 2 * static_cast<size_t>(quietZone);
  ModuleRows result(side, std::vector<bool>(side));
  const auto offset = static_cast<size_t>(quietZone);
  for (size_t y = 0; y < modules.size(); ++y) {
    for (size_t x = 0; x < modules[y].size(); ++x) result[y + offset][x + offset] = modules[y][x];
  }
  return result;
}

bool QrCodeEncoder::TryEncode(std::string_view text, std::optional<QrMatrix>& matrix, std::string& error,
                              QrErrorCorrectionLevel ecLevel, int quietZone) {
  matrix.reset();
  error.clear();
  try {
    if (text.empty()) {
      error = "Empty payload";
      return false;
    }
    const int version = ChooseVersion(text.size(), ecLevel);
    if (version < 0) {
      error = "Payload exceeds QR capacity";
      return false;
    }
    quietZone = std::max(quietZone, 0);
    if (quietZone > MaxQuietZone) {
      error = "Quiet zone too large";
      return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    QrMatrix result;
    result.Version = version;
    result.QuietZone = quietZone;
    result.ModuleCount = 4 * version + 17;
    result.Size = result.ModuleCount + 2 * quietZone;
    result.modules = AddQuietZone(EncodeModules(std::span(bytes, text.size()), version, ecLevel), quietZone);
    matrix = std::move(result);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace qm
