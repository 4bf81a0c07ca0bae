#pragma once

// A self-contained QR Code Model 2 encoder (ISO/IEC 18004), byte mode only: the text's UTF-8
// bytes in one segment, the smallest version that holds them at the chosen error-correction
// level, and the mask with the lowest penalty.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class QrErrorCorrectionLevel { L = 0, M = 1, Q = 2, H = 3 };

// One row of modules, 1 = dark and 0 = light.
using QrModuleRow = std::vector<uint8_t>;

// Dark and light modules of one symbol, quiet zone included.
struct QrMatrix {
  // [row][column], row 0 at the top.
  std::vector<QrModuleRow> modules;
  int Version = 0;
  // Light modules of border on each side.
  int QuietZone = 0;
  // The symbol without the quiet zone: 4 x version + 17.
  int ModuleCount = 0;
  // The side of `modules`: ModuleCount + 2 x QuietZone.
  int Size = 0;

  // Column x, row y; false outside the grid.
  bool IsDark(int x, int y) const {
    return x >= 0 && y >= 0 && x < Size && y < Size && modules[static_cast<size_t>(y)][static_cast<size_t>(x)] != 0;
  }
};

class QrCodeEncoder {
 public:
  // The quiet zone the callers use.
  static constexpr int QuietZoneModules = 4;
  static constexpr int MinVersion = 1;
  static constexpr int MaxVersion = 40;
  // A wider border would only make a picture no texture can hold.
  static constexpr int MaxQuietZone = 1024;

  // On success sets `matrix`; otherwise `matrix` is none and `error` says why ("Empty payload",
  // "Payload exceeds QR capacity", or the message of what failed). Never throws. A negative
  // quiet zone counts as 0; one above MaxQuietZone fails with "Quiet zone too large".
  static bool TryEncode(std::string_view text, std::optional<QrMatrix>& matrix, std::string& error,
                        QrErrorCorrectionLevel ecLevel = QrErrorCorrectionLevel::M,
                        int quietZone = QuietZoneModules);

  // A growable sequence of bits.
  class BitBuffer {
   public:
    // The low `length` bits of `value`, most significant first.
    void AppendBits(uint32_t value, int length);
    size_t size() const { return bits_.size(); }
    bool operator[](size_t i) const { return bits_[i] != 0; }
    // Eight bits to a byte, most significant first; the last byte padded with zero bits.
    std::vector<uint8_t> ToBytes() const;

   private:
    std::vector<uint8_t> bits_;
  };

  // Reed-Solomon error correction over GF(2^8) with the field polynomial 0x11D.
  class ReedSolomon {
   public:
    // The generator polynomial whose roots are 2^0 .. 2^(degree-1).
    explicit ReedSolomon(int degree);
    // Coefficients, highest power first, the leading 1 left out.
    const std::vector<uint8_t>& Coefficients() const { return coefficients_; }
    // The error-correction codewords of `data`: the remainder of data(x) x^degree by the generator.
    std::vector<uint8_t> Remainder(std::span<const uint8_t> data) const;

    static uint8_t Multiply(uint8_t a, uint8_t b);

   private:
    std::vector<uint8_t> coefficients_;
  };

  // The symbol being built: one signed byte per module (-1 unset, 0 light, 1 dark), row-major, and
  // which modules carry data (those still unset once the function patterns are drawn).
  struct WorkGrid {
    explicit WorkGrid(int version);
    int version;
    int size;
    std::vector<int8_t> modules;
    std::vector<uint8_t> isData;
    int8_t& At(int x, int y) { return modules[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)]; }
    int8_t At(int x, int y) const {
      return modules[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
    }
  };
  using ModuleRows = std::vector<QrModuleRow>;

  // The smallest version whose data capacity holds `dataBytes` bytes in byte mode; -1 when none.
  static int ChooseVersion(size_t dataBytes, QrErrorCorrectionLevel ec);
  static int GetNumDataCodewords(int version, QrErrorCorrectionLevel ec);
  // Data modules of a version: every module not taken by function patterns, format and version
  // information.
  static int GetNumRawDataModules(int version);
  static int EccCodewordsPerBlock(int version, QrErrorCorrectionLevel ec);
  static int NumErrorCorrectionBlocks(int version, QrErrorCorrectionLevel ec);
  // The two format-information bits of a level: L 1, M 0, Q 3, H 2.
  static int EcFormatBits(QrErrorCorrectionLevel ec);
  // Centres of the alignment patterns on either axis; empty for version 1.
  static std::vector<int> AlignmentPatternPositions(int version);

  // The symbol without quiet zone, [row][column]. Throws std::invalid_argument when `data` does not
  // fit `version` at `ecLevel`.
  static ModuleRows EncodeModules(std::span<const uint8_t> data, int version, QrErrorCorrectionLevel ecLevel);
  static ModuleRows AddQuietZone(const ModuleRows& modules, int quietZone);
  static void DrawFunctionPatterns(WorkGrid& grid);
  // Data and error-correction codewords, interleaved. Throws std::invalid_argument when the data
  // do not fit.
  static std::vector<uint8_t> CreateDataCodewords(std::span<const uint8_t> data, int version,
                                                  QrErrorCorrectionLevel ecLevel);
  static void DrawCodewords(WorkGrid& grid, std::span<const uint8_t> codewords);
  // The mask 0..7 with the lowest penalty, the lower one on a tie.
  static int ChooseMask(const WorkGrid& grid, QrErrorCorrectionLevel ecLevel);
  // Flips the data modules selected by `mask`; applying it twice restores the grid.
  static void ApplyMask(WorkGrid& grid, int mask);
  // The 15-bit format word of (level, mask), BCH-protected and masked with 0x5412.
  static uint32_t FormatBits(QrErrorCorrectionLevel ecLevel, int mask);
  static void DrawFormatBits(WorkGrid& grid, QrErrorCorrectionLevel ecLevel, int mask);
  // The 18-bit version word (versions 7 and up).
  static uint32_t VersionBits(int version);
  static void DrawVersion(WorkGrid& grid);
  static long CalculatePenalty(const WorkGrid& grid);
};

}  // namespace qm
