#include "src/records/qr_code_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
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

// One row or column of modules as bits, module i at bit i; a set bit is dark.
constexpr int kLineWords = 3;
constexpr int kMaxSize = 4 * QrCodeEncoder::MaxVersion + 17;
// Room for a line with four light modules in front.
static_assert(kMaxSize + 4 <= kLineWords * 64);

// Left uninitialised by default, so that scratch lines cost nothing; Line{} is all light.
struct Line {
  uint64_t w[kLineWords];

  bool Get(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
  void Put(int i, bool dark) {
    const uint64_t bit = uint64_t{1} << (i & 63);
    w[i >> 6] = dark ? w[i >> 6] | bit : w[i >> 6] & ~bit;
  }
  // Bit i of the result is bit i + k of this line (0 < k < 64).
  Line Down(int k) const {
    Line r;
    for (int i = 0; i < kLineWords - 1; ++i) r.w[i] = (w[i] >> k) | (w[i + 1] << (64 - k));
    r.w[kLineWords - 1] = w[kLineWords - 1] >> k;
    return r;
  }
  // Bit i of the result is bit i - k of this line (0 < k < 64).
  Line Up(int k) const {
    Line r;
    r.w[0] = w[0] << k;
    for (int i = 1; i < kLineWords; ++i) r.w[i] = (w[i] << k) | (w[i - 1] >> (64 - k));
    return r;
  }
  bool Any() const { return (w[0] | w[1] | w[2]) != 0; }
  int Count() const {
    int n = 0;
    for (uint64_t v : w) {
      // Bit counting in parallel: without a population-count instruction, cheaper than a call.
      v -= (v >> 1) & 0x5555555555555555ULL;
      v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
      v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
      n += static_cast<int>((v * 0x0101010101010101ULL) >> 56);
    }
    return n;
  }
  friend Line operator&(Line a, const Line& b) {
    for (int i = 0; i < kLineWords; ++i) a.w[i] &= b.w[i];
    return a;
  }
  friend Line operator^(Line a, const Line& b) {
    for (int i = 0; i < kLineWords; ++i) a.w[i] ^= b.w[i];
    return a;
  }
  Line operator~() const {
    Line r;
    for (int i = 0; i < kLineWords; ++i) r.w[i] = ~w[i];
    return r;
  }
  // The first n bits set.
  static Line First(int n) {
    Line r;
    for (int i = 0; i < kLineWords; ++i) {
      const int bits = std::clamp(n - 64 * i, 0, 64);
      r.w[i] = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    }
    return r;
  }
};

// Which modules each mask flips, as lines: masks repeat every 12 rows and every 12 columns, and
// bits past the symbol are never data, so one table serves every version.
struct MaskPatterns {
  Line rows[8][12];  // bit x of rows[m][y % 12]: mask m flips (x, y)
  Line cols[8][12];  // bit y of cols[m][x % 12]: mask m flips (x, y)

  static const MaskPatterns& Get() {
    static const MaskPatterns patterns = [] {
      MaskPatterns p{};
      for (int m = 0; m < 8; ++m) {
        for (int r = 0; r < 12; ++r) {
          for (int i = 0; i < kMaxSize; ++i) {
            p.rows[m][r].Put(i, MaskSelects(m, i, r));
            p.cols[m][r].Put(i, MaskSelects(m, r, i));
          }
        }
      }
      return p;
    }();
    return patterns;
  }
};

// The symbol as row lines and column lines, kept in step.
struct BitGrid {
  int size = 0;
  Line rows[kMaxSize];
  Line cols[kMaxSize];

  void Put(int x, int y, bool dark) {
    rows[y].Put(x, dark);
    cols[x].Put(y, dark);
  }
};

// Lines of the grid's modules for which `test` (the module's index) holds.
template <class Test>
void FillLines(BitGrid& bits, int size, Test test) {
  bits.size = size;
  for (int i = 0; i < size; ++i) {
    Line row{};
    Line col{};
    for (int j = 0; j < size; ++j) {
      row.w[j >> 6] |= static_cast<uint64_t>(test(static_cast<size_t>(i) * static_cast<size_t>(size) + static_cast<size_t>(j))) << (j & 63);
      col.w[j >> 6] |= static_cast<uint64_t>(test(static_cast<size_t>(j) * static_cast<size_t>(size) + static_cast<size_t>(i))) << (j & 63);
    }
    bits.rows[i] = row;
    bits.cols[i] = col;
  }
}

void FillBitGrid(const QrCodeEncoder::WorkGrid& grid, BitGrid& dark, BitGrid* data) {
  FillLines(dark, grid.size, [&grid](size_t i) { return grid.modules[i] == 1; });
  if (data) FillLines(*data, grid.size, [&grid](size_t i) { return grid.isData[i] != 0; });
}

// Modules of one colour in a padded line (module i at bit i + 4) from bit `from` on, stepping by
// `step`, at most `cap`. The border is light and longer than any pattern: a light run that reaches
// it counts as `cap`.
int RunLength(const Line& padded, int n, int from, int step, bool dark, int cap) {
  int length = 0;
  for (int j = from; length < cap; j += step) {
    if (j < 4 || j >= n + 4) return dark ? length : cap;
    if (padded.Get(j) != dark) return length;
    ++length;
  }
  return length;
}

// Finder-like patterns of unit u >= 2 along a padded line, found from the start of their middle
// dark run: `opens` marks two light modules followed by six dark ones. The middle run is 3u long,
// between light u and dark u on either side, with light runs a before and b after: one count when
// b >= 4u and a >= u, another when a >= 4u and b >= u.
int LargeUnitPatterns(const Line& padded, const Line& opens, int n) {
  int found = 0;
  for (int wi = 0; wi < kLineWords; ++wi) {
    for (uint64_t word = opens.w[wi]; word != 0; word &= word - 1) {
      const int start = 64 * wi + std::countr_zero(word) + 2;
      const int length = RunLength(padded, n, start, 1, true, kMaxSize);
      if (length % 3 != 0) continue;
      const int u = length / 3;
      const int end = start + length;  // the first module after the middle run
      if (RunLength(padded, n, start - 1, -1, false, u + 1) != u ||
          RunLength(padded, n, start - 1 - u, -1, true, u + 1) != u ||
          RunLength(padded, n, end, 1, false, u + 1) != u || RunLength(padded, n, end + u, 1, true, u + 1) != u) {
        continue;
      }
      const int before = RunLength(padded, n, start - 1 - 2 * u, -1, false, 4 * u);
      const int after = RunLength(padded, n, end + 2 * u, 1, false, 4 * u);
      found += (after >= 4 * u && before >= u ? 1 : 0) + (before >= 4 * u && after >= u ? 1 : 0);
    }
  }
  return found;
}

// The run and finder-like pattern penalties along one line of n modules.
long LinePenalty(const Line& line, int n) {
  // The line with four light modules in front (bit i + 4 is module i) and light behind: the
  // border is light, and nothing below looks further than four modules past the line.
  // dark[k] bit i = padded bit i + k; light[k] its complement.
  Line dark[12];
  Line light[12];
  dark[0] = line.Up(4);
  for (int k = 1; k < 12; ++k) dark[k] = dark[0].Down(k);
  for (int k = 0; k < 12; ++k) light[k] = ~dark[k];

  // Runs: one of L >= 5 modules scores N1 + (L - 5), that is one per window of five equal modules
  // plus N1 - 1 per run of such windows.
  const Line equal = ~(dark[0] ^ dark[1]) & Line::First(n + 3) & ~Line::First(4);
  const Line fives = equal & equal.Down(1) & equal.Down(2) & equal.Down(3);
  long result = fives.Count() + (kPenaltyN1 - 1L) * (fives & ~fives.Up(1)).Count();

  // Finder-like patterns of unit 1: light, 1011101, light, with four light modules after it (bits i .. i + 11)
  // or before it (the pattern's light module in front at bit i + 3).
  const Line core = dark[3] & dark[4] & dark[5];
  const Line after = light[0] & dark[1] & light[2] & core & light[6] & dark[7] & light[8] & light[9] & light[10] &
                     light[11];
  const Line before = light[0] & light[1] & light[2] & light[3] & dark[4] & light[5] & dark[6] & dark[7] & dark[8] &
                      light[9] & dark[10] & light[11];
  if (after.Any() || before.Any()) result += kPenaltyN3 * static_cast<long>(after.Count() + before.Count());

  // Larger units: their middle run has at least two light modules before it and six dark ones.
  const Line opens = light[0] & light[1] & dark[2] & core & dark[6] & dark[7];
  if (opens.Any()) result += kPenaltyN3 * LargeUnitPatterns(dark[0], opens, n);
  return result;
}

long Penalty(const BitGrid& grid) {
  const int n = grid.size;
  long result = 0;
  long dark = 0;
  const Line pairs = Line::First(n - 1);
  for (int i = 0; i < n; ++i) {
    result += LinePenalty(grid.rows[i], n) + LinePenalty(grid.cols[i], n);
    dark += grid.rows[i].Count();
    if (i + 1 < n) {
      // 2 x 2 blocks of one colour, rows i and i + 1.
      const Line& row = grid.rows[i];
      const Line same = ~(row ^ grid.rows[i + 1]);
      result += kPenaltyN2 * static_cast<long>((same & same.Down(1) & ~(row ^ row.Down(1)) & pairs).Count());
    }
  }
  // Balance: ten points per full 5 % of imbalance between dark and light.
  const long total = static_cast<long>(n) * n;
  const long k = (std::labs(dark * 20 - total * 10) + total - 1) / total - 1;
  return result + k * kPenaltyN4;
}

// The modules of the format information (both copies and the dark module) with the bit each takes;
// `put` (x, y, dark).
template <class Put>
void ForEachFormatModule(uint32_t bits, int size, Put put) {
  auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
  for (int i = 0; i <= 5; ++i) put(8, i, bit(i));
  put(8, 7, bit(6));
  put(8, 8, bit(7));
  put(7, 8, bit(8));
  for (int i = 9; i < 15; ++i) put(14 - i, 8, bit(i));
  for (int i = 0; i < 8; ++i) put(size - 1 - i, 8, bit(i));
  for (int i = 8; i < 15; ++i) put(8, size - 15 + i, bit(i));
  put(8, size - 8, true);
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
  // Products through logarithms: exp[log a + log b], the exp table doubled so the sum needs no
  // reduction.
  struct Tables {
    uint8_t exp[512];
    int log[256];
  };
  static const Tables tables = [] {
    Tables t{};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
      t.exp[i] = t.exp[i + 255] = x;
      t.log[x] = i;
      x = Multiply(x, 0x02);
    }
    t.exp[510] = t.exp[511] = 0;
    return t;
  }();
  const size_t degree = coefficients_.size();
  std::vector<int> logCoefficients(degree);
  for (size_t i = 0; i < degree; ++i) logCoefficients[i] = coefficients_[i] ? tables.log[coefficients_[i]] : -1;

  std::vector<uint8_t> result(degree);
  for (const uint8_t b : data) {
    const uint8_t factor = b ^ result[0];
    // Shift one place and add factor x generator in the same pass.
    for (size_t i = 0; i + 1 < degree; ++i) result[i] = result[i + 1];
    result[degree - 1] = 0;
    if (factor == 0) continue;
    const int logFactor = tables.log[factor];
    for (size_t i = 0; i < degree; ++i) {
      if (logCoefficients[i] >= 0) result[i] ^= tables.exp[logCoefficients[i] + logFactor];
    }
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
  const MaskPatterns& patterns = MaskPatterns::Get();
  for (int y = 0; y < grid.size; ++y) {
    const Line& flips = patterns.rows[mask][y % 12];
    for (int x = 0; x < grid.size; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(grid.size) + static_cast<size_t>(x);
      if (grid.isData[i] && flips.Get(x)) grid.modules[i] ^= 1;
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
  ForEachFormatModule(FormatBits(ecLevel, mask), grid.size,
                      [&grid](int x, int y, bool dark) { grid.At(x, y) = dark ? 1 : 0; });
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
  auto bits = std::make_unique<BitGrid>();
  FillBitGrid(grid, *bits, nullptr);
  return Penalty(*bits);
}

int QrCodeEncoder::ChooseMask(const WorkGrid& grid, QrErrorCorrectionLevel ecLevel) {
  // Each mask is tried on whole lines of bits: trial = base ^ (mask pattern & data modules).
  struct Grids {
    BitGrid base, data, trial;
  };
  auto g = std::make_unique<Grids>();
  FillBitGrid(grid, g->base, &g->data);
  const MaskPatterns& patterns = MaskPatterns::Get();
  const int size = grid.size;
  g->trial.size = size;

  int best = 0;
  long bestPenalty = std::numeric_limits<long>::max();
  for (int mask = 0; mask < 8; ++mask) {
    for (int i = 0; i < size; ++i) {
      g->trial.rows[i] = g->base.rows[i] ^ (patterns.rows[mask][i % 12] & g->data.rows[i]);
      g->trial.cols[i] = g->base.cols[i] ^ (patterns.cols[mask][i % 12] & g->data.cols[i]);
    }
    // The version information is in the base already: it is the same under every mask.
    ForEachFormatModule(FormatBits(ecLevel, mask), size,
                        [&g](int x, int y, bool dark) { g->trial.Put(x, y, dark); });
    const long penalty = Penalty(g->trial);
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

  ModuleRows rows(static_cast<size_t>(grid.size));
  for (int y = 0; y < grid.size; ++y) {
    const auto begin = grid.modules.begin() + static_cast<ptrdiff_t>(y) * grid.size;
    rows[static_cast<size_t>(y)].assign(begin, begin + grid.size);
  }
  return rows;
}

QrCodeEncoder::ModuleRows QrCodeEncoder::AddQuietZone(const ModuleRows& modules, int quietZone) {
  quietZone = std::max(quietZone, 0);
  const auto offset = static_cast<size_t>(quietZone);
  const size_t side = modules.size() + 2 * offset;
  ModuleRows result(side, QrModuleRow(side, 0));
  for (size_t y = 0; y < modules.size(); ++y) {
    std::copy(modules[y].begin(), modules[y].end(), result[y + offset].begin() + static_cast<ptrdiff_t>(offset));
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
