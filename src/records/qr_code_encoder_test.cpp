/*
 * Checks the encoder stage by stage and then as a whole. Fixed tables and hand-worked values pin
 * version choice, format and version words, function patterns, Reed-Solomon codewords, bit packing
 * and interleaving, while the penalty score is also compared with a plain second implementation on
 * seeded pseudo-random grids. The closing tests pass finished symbols to ZbarDecode and expect the
 * input text back. ShareLink supplies repeatable payloads, ByteCapacity gives the length that just
 * fills a version, and Encode turns a text into a symbol. Each test builds its own grids and
 * buffers, so their order does not matter.
 */
#include "src/records/qr_code_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/foundation/application_settings.h"
#include "testing/records/qr_zbar_testing.h"

namespace qm {
namespace {

using L = QrErrorCorrectionLevel;
constexpr L kLevels[] = {L::L, L::M, L::Q, L::H};

// A share link of `length` bytes: the play page with a base64url "g=" payload.
std::string ShareLink(size_t length, uint32_t seed = 1) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // A length shorter than this prefix skips the loop below, and the final resize cuts the prefix
  // itself; the smallest symbols can therefore carry just the start of the address.
  std::string link = ApplicationSettings::GameWebGlShareBaseUrl() + "?g=";
  uint32_t state = seed;
  while (link.size() < length) {
    state = state * 1664525u + 1013904223u;
    // The top six bits of the state give an index of 0..63, exactly the 64 letters of the
    // alphabet, so no range check is needed. The same seed and length give the same link.
    link += kAlphabet[state >> 26];
  }
  link.resize(length);
  return link;
}

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. After a failed
// encode the caller gets an empty matrix with Size 0, for which IsDark answers false instead of
// indexing the missing rows.
QrMatrix Encode(const std::string& text, L level = L::M, int quietZone = QrCodeEncoder::QuietZoneModules) {
  std::optional<QrMatrix> matrix;
  std::string error;
  EXPECT_TRUE(QrCodeEncoder::TryEncode(text, matrix, error, level, quietZone)) << error;
  return matrix.value_or(QrMatrix{});
}

// The largest byte payload of each version at each level, from the standard's capacity table.
size_t ByteCapacity(int version, L level) {
  // The byte-mode header takes 4 mode bits plus a length field of 8 bits up to version 9 and 16
  // bits from version 10. The codeword count comes from the encoder itself: 1-M has 16 data
  // codewords, so (128 - 4 - 8) / 8 = 14.5, rounded down to 14 bytes.
  const int countBits = version <= 9 ? 8 : 16;
  return static_cast<size_t>((QrCodeEncoder::GetNumDataCodewords(version, level) * 8 - 4 - countBits) / 8);
}

TEST(QrCodeEncoder, VersionFollowsThePayloadLengthAtLevelM) {
  const struct {
    size_t bytes;
    int version;
  } cases[] = {{1, 1}, {14, 1}, {15, 2}, {42, 3}, {62, 4}, {2331, 40}};
  // The lengths sit on capacity limits: 14 bytes still fit 1-M and 15 need version 2, while 42, 62
  // and 2331 just fill versions 3, 4 and 40. Each is tried on ChooseVersion alone and through
  // TryEncode, which must agree.
  for (const auto& c : cases) {
    EXPECT_EQ(QrCodeEncoder::ChooseVersion(c.bytes, L::M), c.version) << c.bytes;
    EXPECT_EQ(Encode(std::string(c.bytes, 'a')).Version, c.version) << c.bytes;
  }
}

TEST(QrCodeEncoder, LargestVersionHoldsTheStandardsByteCapacityAndNoMore) {
  const struct {
    L level;
    size_t bytes;
  } cases[] = {{L::L, 2953}, {L::M, 2331}, {L::Q, 1663}, {L::H, 1273}};
  for (const auto& c : cases) {
    // Ties the computed capacity to literal numbers, so the other tests can rely on ByteCapacity
    // at version 40 without trusting the encoder's count alone.
    EXPECT_EQ(ByteCapacity(40, c.level), c.bytes);
    EXPECT_EQ(QrCodeEncoder::ChooseVersion(c.bytes, c.level), 40);
    EXPECT_EQ(QrCodeEncoder::ChooseVersion(c.bytes + 1, c.level), -1);
  }
}

TEST(QrCodeEncoder, RefusesEmptyAndOversizedTextWithoutAMatrix) {
  const struct {
    std::string text;
    L level;
    int quietZone;
    const char* error;
  } cases[] = {
      {"", L::M, 4, "Empty payload"},
      {std::string(2332, 'x'), L::M, 4, "Payload exceeds QR capacity"},
      {std::string(2954, 'x'), L::L, 4, "Payload exceeds QR capacity"},
      {std::string(1274, 'x'), L::H, 4, "Payload exceeds QR capacity"},
      {"x", L::M, QrCodeEncoder::MaxQuietZone + 1, "Quiet zone too large"},
      {"x", static_cast<L>(7), 4, "Unknown error-correction level"},
  };
  for (const auto& c : cases) {
    // Starts out holding a matrix, so the last check proves that a failed call clears the result
    // and does not merely leave it untouched.
    std::optional<QrMatrix> matrix = QrMatrix{};
    std::string error;
    EXPECT_FALSE(QrCodeEncoder::TryEncode(c.text, matrix, error, c.level, c.quietZone));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(matrix.has_value());
  }
}

TEST(QrCodeEncoder, QuietZoneBordersTheSymbol) {
  // 60 bytes exceed the 42 of 3-M and fit the 62 of 4-M, hence version 4: 4 x 4 + 17 = 33 modules,
  // and 33 + 2 x 4 = 41 with the border.
  const QrMatrix shortLink = Encode(ShareLink(60));
  EXPECT_EQ(shortLink.Version, 4);
  EXPECT_EQ(shortLink.ModuleCount, 33);
  EXPECT_EQ(shortLink.QuietZone, 4);
  EXPECT_EQ(shortLink.Size, 41);
  ASSERT_EQ(shortLink.modules.size(), 41u);
  for (int i = 0; i < shortLink.Size; ++i) {
    for (int border = 0; border < 4; ++border) {
      EXPECT_FALSE(shortLink.IsDark(i, border));
      EXPECT_FALSE(shortLink.IsDark(border, i));
      EXPECT_FALSE(shortLink.IsDark(i, shortLink.Size - 1 - border));
      EXPECT_FALSE(shortLink.IsDark(shortLink.Size - 1 - border, i));
    }
  }
  // The top-left finder's corner sits just inside the border.
  EXPECT_TRUE(shortLink.IsDark(4, 4));

  // A negative quiet zone counts as 0, so (0, 0) is now the finder's corner and the same symbol
  // must reappear shifted by four modules.
  const QrMatrix bare = Encode(ShareLink(60), L::M, -3);
  EXPECT_EQ(bare.QuietZone, 0);
  EXPECT_EQ(bare.Size, 33);
  EXPECT_TRUE(bare.IsDark(0, 0));
  for (int y = 0; y < 33; ++y) {
    for (int x = 0; x < 33; ++x) EXPECT_EQ(bare.IsDark(x, y), shortLink.IsDark(x + 4, y + 4));
  }
}

TEST(QrCodeEncoder, IsDarkIsFalseOutsideTheGrid) {
  const QrMatrix m = Encode("a", L::M, 0);
  EXPECT_TRUE(m.IsDark(0, 0));
  // Version 1 without a border is 21 modules wide, so 21 is the first index past the end and -1
  // the last before the start, tried on each axis in turn.
  for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{21, 0}, std::pair{0, 21}}) {
    EXPECT_FALSE(m.IsDark(x, y)) << x << "," << y;
  }
}

TEST(QrCodeEncoder, FormatWordsMatchTheStandardsTable) {
  // ISO/IEC 18004 format information, masks 0..7 per level.
  const struct {
    L level;
    uint32_t words[8];
  } table[] = {
      {L::L, {0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976}},
      {L::M, {0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0}},
      {L::Q, {0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED}},
      {L::H, {0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B}},
  };
  for (const auto& row : table) {
    // M with mask 0 is the plainest case: its five data bits are all zero, so their BCH remainder
    // is zero too and the word is the XOR constant 0x5412 itself.
    for (int mask = 0; mask < 8; ++mask) EXPECT_EQ(QrCodeEncoder::FormatBits(row.level, mask), row.words[mask]) << mask;
  }
}

TEST(QrCodeEncoder, VersionWordsMatchTheStandardsTable) {
  const struct {
    int version;
    uint32_t word;
  } table[] = {{7, 0x07C94}, {8, 0x085BC}, {21, 0x15683}, {32, 0x209D5}, {40, 0x28C69}};
  // The version number stands in the top six bits above twelve check bits: 0x07C94 >> 12 is 7 and
  // 0x28C69 >> 12 is 0x28, or 40.
  for (const auto& row : table) EXPECT_EQ(QrCodeEncoder::VersionBits(row.version), row.word) << row.version;
}

// The 18 version-information modules beside the top-right finder, bit 0 first.
uint32_t ReadVersionBlock(const QrMatrix& m, bool transposed) {
  uint32_t word = 0;
  for (int i = 0; i < 18; ++i) {
    // Bit i lies in a block three modules wide and six high: bit 0 at column ModuleCount - 11, row
    // 0, and bit 17 at column ModuleCount - 9, row 5. IsDark counts the border, so the quiet zone
    // is added to both. Swapping the coordinates reads the second copy, beside the bottom-left
    // finder.
    const int a = m.ModuleCount - 11 + i % 3 + m.QuietZone;
    const int b = i / 3 + m.QuietZone;
    word |= static_cast<uint32_t>(transposed ? m.IsDark(b, a) : m.IsDark(a, b)) << i;
  }
  return word;
}

TEST(QrCodeEncoder, VersionInformationFromVersionSeven) {
  QrCodeEncoder::WorkGrid six(6);
  QrCodeEncoder::DrawFunctionPatterns(six);
  QrCodeEncoder::WorkGrid seven(7);
  QrCodeEncoder::DrawFunctionPatterns(seven);
  // Beside the top-right finder: data modules in version 6, version information in version 7.
  EXPECT_EQ(six.At(six.size - 11, 0), -1);
  EXPECT_NE(seven.At(seven.size - 11, 0), -1);
  EXPECT_NE(seven.At(0, seven.size - 11), -1);

  // A payload that just fills 7-M is too long for version 6, so TryEncode settles on 7 and the
  // finished symbol can be read for both copies.
  const QrMatrix m = Encode(std::string(ByteCapacity(7, L::M), 'v'));
  ASSERT_EQ(m.Version, 7);
  EXPECT_EQ(ReadVersionBlock(m, false), 0x07C94u);
  EXPECT_EQ(ReadVersionBlock(m, true), 0x07C94u);
}

TEST(QrCodeEncoder, FunctionPatternsOfAVersion) {
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(1), ::testing::IsEmpty());
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(2), ::testing::ElementsAre(6, 18));
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(7), ::testing::ElementsAre(6, 22, 38));
  // Where the spacing cannot be even, the odd gap comes right after 6: here 28, then 26 each time.
  // Versions 36 and 40 have gaps of 18 and 24 there.
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(32), ::testing::ElementsAre(6, 34, 60, 86, 112, 138));
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(36), ::testing::ElementsAre(6, 24, 50, 76, 102, 128, 154));
  EXPECT_THAT(QrCodeEncoder::AlignmentPatternPositions(40), ::testing::ElementsAre(6, 30, 58, 86, 114, 142, 170));

  // Every version: the modules left for data are exactly the raw data modules of the standard.
  for (int version = 1; version <= 40; ++version) {
    QrCodeEncoder::WorkGrid grid(version);
    QrCodeEncoder::DrawFunctionPatterns(grid);
    int unset = 0;
    // A module no function pattern has claimed is still -1, and the comparison adds 1 for it.
    // Patterns that overlap wrongly or miss a module would change this count.
    for (const int8_t m : grid.modules) unset += m < 0;
    EXPECT_EQ(unset, QrCodeEncoder::GetNumRawDataModules(version)) << version;
  }
  // 208 modules are 26 codewords of 8 bits, the length CreateDataCodewords returns for version 1.
  EXPECT_EQ(QrCodeEncoder::GetNumRawDataModules(1), 208);
  EXPECT_EQ(QrCodeEncoder::GetNumRawDataModules(40), 29648);
}

TEST(QrCodeEncoder, ReedSolomonMatchesKnownCodewords) {
  EXPECT_THAT(QrCodeEncoder::ReedSolomon(7).Coefficients(), ::testing::ElementsAre(127, 122, 154, 164, 11, 68, 117));
  // "HELLO WORLD" as a 1-M alphanumeric symbol: its data codewords and their ten check codewords.
  const std::vector<uint8_t> data = {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17};
  EXPECT_THAT(QrCodeEncoder::ReedSolomon(10).Remainder(data),
              ::testing::ElementsAre(196, 35, 39, 119, 235, 215, 231, 226, 93, 23));
  // 0x80 times 2 overflows to 0x100, which the field polynomial reduces: 0x100 XOR 0x11D = 0x1D.
  EXPECT_EQ(QrCodeEncoder::ReedSolomon::Multiply(0x80, 0x02), 0x1D);
}

TEST(QrCodeEncoder, DataCodewordsPadAndInterleave) {
  // "a" in a 1-M symbol: mode 0100, count 00000001, 'a' 01100001, terminator, then EC 11 padding.
  const std::vector<uint8_t> one = {'a'};
  const std::vector<uint8_t> codewords = QrCodeEncoder::CreateDataCodewords(one, 1, L::M);
  // 16 data codewords and 10 check codewords. The header and 'a' straddle byte borders, giving
  // 0x40, 0x16 and 0x10, the last ending in the four terminator bits; 13 alternating padding bytes
  // fill the rest.
  ASSERT_EQ(codewords.size(), 26u);
  EXPECT_THAT(std::vector<uint8_t>(codewords.begin(), codewords.begin() + 16),
              ::testing::ElementsAre(0x40, 0x16, 0x10, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                   0x11, 0xEC));

  // 5-Q: two blocks of 15 and two of 16 data codewords; data interleaved column-wise.
  std::vector<uint8_t> data(ByteCapacity(5, L::Q));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> interleaved = QrCodeEncoder::CreateDataCodewords(data, 5, L::Q);
  // Rebuilds the data codewords before interleaving. The payload is 60 bytes, so 4 + 8 + 480 = 492
  // bits; the four zero bits ToBytes appends equal the terminator and complete 62 codewords,
  // leaving no room for padding bytes.
  const std::vector<uint8_t> plain = [&] {
    QrCodeEncoder::BitBuffer bits;
    bits.AppendBits(4, 4);
    bits.AppendBits(static_cast<uint32_t>(data.size()), 8);
    for (const uint8_t b : data) bits.AppendBits(b, 8);
    return bits.ToBytes();
  }();
  // 62 data codewords plus 18 check codewords for each of the four blocks: 62 + 72 = 134.
  ASSERT_EQ(interleaved.size(), 134u);
  const size_t starts[] = {0, 15, 30, 46};
  for (size_t block = 0; block < 4; ++block) EXPECT_EQ(interleaved[block], plain[starts[block]]) << block;
  // The first 60 places hold 15 codewords from each of four blocks. The short blocks are then used
  // up, so the next two places take the sixteenth codeword of the long ones: 30 + 15 = 45 and 46 +
  // 15 = 61.
  EXPECT_EQ(interleaved[60], plain[45]);  // index 15 exists only in the long blocks
  EXPECT_EQ(interleaved[61], plain[61]);

  // One byte more than 1-M holds. The version is given here, not chosen, so the function has to
  // reject the data itself.
  EXPECT_THROW(QrCodeEncoder::CreateDataCodewords(std::vector<uint8_t>(15), 1, L::M), std::invalid_argument);
}

TEST(QrCodeEncoder, BitBufferPacksMostSignificantFirst) {
  QrCodeEncoder::BitBuffer bits;
  bits.AppendBits(0b101, 3);
  bits.AppendBits(0xFF, 8);
  EXPECT_EQ(bits.size(), 11u);
  // The eleven bits are 10111111 111: the first byte is 0xBF, and the remaining three bits are
  // padded on the right to 11100000, or 0xE0.
  EXPECT_THAT(bits.ToBytes(), ::testing::ElementsAre(0xBF, 0xE0));
}

TEST(QrCodeEncoder, PenaltyRulesOnKnownPatterns) {
  // A plain light version-1 grid: 21 rows and 21 columns of one 21-long run (3 + 16 each), 400
  // 2x2 blocks, and all light: k = ceil(10) - 1 = 9.
  QrCodeEncoder::WorkGrid light(1);
  std::fill(light.modules.begin(), light.modules.end(), int8_t{0});
  EXPECT_EQ(QrCodeEncoder::CalculatePenalty(light), 42 * 19 + 400 * 3 + 90);

  // One finder-like row: dark light dark dark dark light dark with light on both sides, counted
  // twice (four light modules on either side); its columns add nothing of that kind.
  QrCodeEncoder::WorkGrid row = light;
  const int pattern[] = {1, 0, 1, 1, 1, 0, 1};
  // The pattern covers columns 7 to 13 of row 10 and leaves seven light modules on either side,
  // more than the four that unit width 1 needs.
  for (int i = 0; i < 7; ++i) row.At(7 + i, 10) = static_cast<int8_t>(pattern[i]);
  const long withFinder = QrCodeEncoder::CalculatePenalty(row);
  // The same dark count, runs and blocks, but no 1:1:3:1:1 pattern.
  QrCodeEncoder::WorkGrid shifted = light;
  const int other[] = {1, 1, 0, 1, 0, 1, 1};
  for (int i = 0; i < 7; ++i) shifted.At(7 + i, 10) = static_cast<int8_t>(other[i]);
  EXPECT_EQ(withFinder, QrCodeEncoder::CalculatePenalty(shifted) + 2 * 40);
}

// The four penalty rules module by module, as plainly as they are stated, to check the encoder's
// line-at-a-time form against.
long ReferencePenalty(const QrCodeEncoder::WorkGrid& g) {
  const int size = g.size;
  // Tells whether module j of line i is dark, with the line being a column or a row, so one loop
  // body serves both directions.
  auto line = [&](bool columns, int i, int j) { return columns ? g.At(i, j) == 1 : g.At(j, i) == 1; };
  long result = 0;
  for (const bool columns : {false, true}) {
    for (int i = 0; i < size; ++i) {
      // Lengths of the last seven runs, newest first. Zeros mean that no run has been seen yet.
      std::vector<int> history(7, 0);
      auto add = [&](int run) {
        // The first run of a line is a light one, possibly of length 0, because runDark starts
        // false. Adding the grid size treats the area beyond the edge as light, so a finder-like
        // pattern may begin right at the border.
        if (history[0] == 0) run += size;
        history.insert(history.begin(), run);
        history.pop_back();
      };
      auto patterns = [&] {
        // Must be called just after a light run was added: entries 1, 3 and 5 are then dark and 0
        // and 6 the light runs around them. With n = 2 the core is 2, 2, 6, 2, 2; light runs of 8
        // and 2 score once, 8 on both sides twice.
        const int n = history[1];
        const bool core = n > 0 && history[2] == n && history[3] == n * 3 && history[4] == n && history[5] == n;
        return (core && history[0] >= n * 4 && history[6] >= n ? 1 : 0) +
               (core && history[6] >= n * 4 && history[0] >= n ? 1 : 0);
      };
      bool runDark = false;
      int run = 0;
      for (int j = 0; j < size; ++j) {
        if (line(columns, i, j) == runDark) {
          ++run;
          if (run == 5) result += 3;
          if (run > 5) result += 1;
        } else {
          add(run);
          if (!runDark) result += patterns() * 40;
          runDark = line(columns, i, j);
          run = 1;
        }
      }
      // A line that ends dark still needs a closing light run, so the dark run is stored first and
      // an empty light one follows. The grid size is added to it as the light area past the far
      // edge.
      if (runDark) {
        add(run);
        run = 0;
      }
      add(run + size);
      result += patterns() * 40;
    }
  }
  long dark = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      dark += g.At(x, y) == 1;
      // Blocks are counted by their top-left module and may overlap, so a one-coloured 21 x 21
      // grid has 20 x 20 = 400 of them. Light blocks score as dark ones do.
      if (x + 1 < size && y + 1 < size && g.At(x, y) == g.At(x + 1, y) && g.At(x, y) == g.At(x, y + 1) &&
          g.At(x, y) == g.At(x + 1, y + 1)) {
        result += 3;
      }
    }
  }
  const long total = static_cast<long>(size) * size;
  // Ten points for each full 5% step away from half dark, rounded up and less one: 0 dark of 441
  // gives (4410 + 440) / 441 = 10, minus 1, so 90. The side 4 x version + 17 is odd and so is the
  // total; an exact half, which would yield -10, cannot occur.
  return result + ((std::labs(dark * 20 - total * 10) + total - 1) / total - 1) * 10;
}

TEST(QrCodeEncoder, PenaltyMatchesTheRulesModuleByModule) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // Keeps the upper 16 bits, since the low bits of such a generator repeat after short periods.
    return state >> 16;
  };
  // 1:1:3:1:1 patterns of unit n, planted along a row or a column from a start.
  auto plant = [](QrCodeEncoder::WorkGrid& g, bool column, int line, int start, int n, int lightAround) {
    const int pattern[] = {1, 0, 1, 1, 1, 0, 1};
    int at = start;
    auto put = [&](int v) {
      // Modules off the grid are skipped but still advance the position, so a pattern may be cut
      // by either edge.
      if (at >= 0 && at < g.size) (column ? g.At(line, at) : g.At(at, line)) = static_cast<int8_t>(v);
      ++at;
    };
    for (int i = 0; i < lightAround; ++i) put(0);
    for (const int v : pattern) {
      for (int k = 0; k < n; ++k) put(v);
    }
    for (int i = 0; i < lightAround; ++i) put(0);
  };
  for (const int version : {1, 2, 5, 7, 14, 27, 40}) {
    for (const int density : {1, 2, 4, 8}) {
      QrCodeEncoder::WorkGrid g(version);
      // Density is the share of dark modules in eighths, from 1/8 up to 8, which makes the whole
      // grid dark before planting. Each module gets 0 or 1, so none stays unset.
      for (auto& m : g.modules) m = static_cast<int8_t>(next() % 8 < static_cast<uint32_t>(density) ? 1 : 0);
      for (int n = 1; n <= 3; ++n) {
        // The four plantings differ in their light margins: 4n on both sides is enough for a
        // match, n + 1 is less than 4n for these widths, and the last two have none and lie at the
        // near or far edge, where the area outside must count as light. Ends shifted by up to two
        // modules clip the outer dark run.
        plant(g, false, static_cast<int>(next() % g.size), static_cast<int>(next() % g.size) - 4, n, 4 * n);
        plant(g, true, static_cast<int>(next() % g.size), static_cast<int>(next() % g.size) - 4, n, n + 1);
        plant(g, n % 2 == 0, static_cast<int>(next() % g.size), -static_cast<int>(next() % 3), n, 0);
        plant(g, n % 2 != 0, static_cast<int>(next() % g.size), g.size - 7 * n + static_cast<int>(next() % 3), n, 0);
      }
      EXPECT_EQ(QrCodeEncoder::CalculatePenalty(g), ReferencePenalty(g)) << version << " " << density;
    }
  }
}

TEST(QrCodeEncoder, MaskChoiceIsTheLowestPenalty) {
  const std::vector<uint8_t> data(40, 'q');
  QrCodeEncoder::WorkGrid grid(3);
  QrCodeEncoder::DrawFunctionPatterns(grid);
  // Has to come between drawing the patterns and the codewords: the data modules are recognised by
  // still being unset, and placing the codewords gives them values.
  for (size_t i = 0; i < grid.modules.size(); ++i) grid.isData[i] = grid.modules[i] < 0;
  QrCodeEncoder::DrawCodewords(grid, QrCodeEncoder::CreateDataCodewords(data, 3, L::M));
  const int chosen = QrCodeEncoder::ChooseMask(grid, L::M);
  for (int mask = 0; mask < 8; ++mask) {
    QrCodeEncoder::WorkGrid trial = grid;
    // The format word depends on the mask and its modules count towards the penalty, so each trial
    // is masked and given its own format bits before it is scored.
    QrCodeEncoder::ApplyMask(trial, mask);
    QrCodeEncoder::DrawFormatBits(trial, L::M, mask);
    QrCodeEncoder::WorkGrid best = grid;
    QrCodeEncoder::ApplyMask(best, chosen);
    QrCodeEncoder::DrawFormatBits(best, L::M, chosen);
    // A lower mask must score strictly worse, while a higher one may tie, which checks that the
    // lower number wins a tie.
    if (mask < chosen) {
      EXPECT_GT(QrCodeEncoder::CalculatePenalty(trial), QrCodeEncoder::CalculatePenalty(best)) << mask;
    } else {
      EXPECT_GE(QrCodeEncoder::CalculatePenalty(trial), QrCodeEncoder::CalculatePenalty(best)) << mask;
    }
  }
  // A mask applied twice leaves the grid as it was.
  QrCodeEncoder::WorkGrid twice = grid;
  QrCodeEncoder::ApplyMask(twice, 5);
  QrCodeEncoder::ApplyMask(twice, 5);
  EXPECT_EQ(twice.modules, grid.modules);
}

// ---- Round trips through an independent decoder ----

TEST(QrCodeEncoderDecode, EveryVersionAtEveryLevelAtFullCapacity) {
  for (const L level : kLevels) {
    for (int version = 1; version <= 40; ++version) {
      // Filling each version to the last byte forces that version to be chosen, and using the
      // version as seed varies the payload from symbol to symbol.
      const std::string link = ShareLink(ByteCapacity(version, level), static_cast<uint32_t>(version));
      const QrMatrix m = Encode(link, level);
      ASSERT_EQ(m.Version, version) << link.size();
      EXPECT_THAT(qm::testing::ZbarDecode(m, version > 20 ? 2 : 3), ::testing::ElementsAre(link))
          << "level " << static_cast<int>(level) << " version " << version;
    }
  }
}

TEST(QrCodeEncoderDecode, ShortTextsAndOneByteAtEveryLevel) {
  const std::string texts[] = {"a", "0", " ", "https://www.quelmira.net/quelmira/play/current?s=Ab3", ShareLink(300),
                               ShareLink(1000)};
  for (const L level : kLevels) {
    for (const std::string& text : texts) {
      EXPECT_THAT(qm::testing::ZbarDecode(Encode(text, level)), ::testing::ElementsAre(text))
          << static_cast<int>(level) << " " << text.size();
    }
  }
}

TEST(QrCodeEncoderDecode, NonAsciiTextComesBackAsItsUtf8Bytes) {
  // Some literals are split because a hex escape takes in every hex digit that follows: written
  // together, \x9F and the letter e would be read as one escape, and so would \x92 and the digits
  // 12.
  const std::string texts[] = {
      "\xC3\xA9",                                                      // é
      "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Grüße — Привет
      "\xE6\x95\xB0\xE7\x8B\xAC \xF0\x9F\x8E\xB2 \xE2\x88\x92" "12",  // 数独 🎲 −12
      ApplicationSettings::GameWebGlShareBaseUrl() + "?g=" + std::string(200, 'A') + "\xC3\xA4\xC3\xB6\xC3\xBC",
  };
  for (const L level : kLevels) {
    for (const std::string& text : texts) {
      const QrMatrix m = Encode(text, level);
      // Capacity is counted in bytes, not characters: the single accented letter of the first text
      // takes two.
      EXPECT_EQ(m.Version, QrCodeEncoder::ChooseVersion(text.size(), level));
      EXPECT_THAT(qm::testing::ZbarDecode(m), ::testing::ElementsAre(text)) << static_cast<int>(level);
    }
  }
}

}  // namespace
}  // namespace qm
