/*
 * Defines the data handed from the parser to the command machine: a program owns its commands, and
 * a command owns the lists nested in it, so the whole is a tree of plain values that can be copied
 * freely. One command struct serves all opcodes; the code says which fields matter, and the Has
 * flags tell an argument that was given from a default value.
 */
#pragma once

// A tutorial program as the command machine runs it: a flat list of commands, chapters separated
// by BLKSEP, every macro, loop over a collection and placeholder already resolved by the parser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/draw.h"

namespace qm {

// Coordinates carry no range check here, so negative or oversized ones can occur.
struct TutorialCellAddress {
  int32_t X = 0;  // column from the left
  int32_t Y = 0;  // row from the bottom
  TutorialCellAddress() = default;
  TutorialCellAddress(int32_t x, int32_t y) : X(x), Y(y) {}
  friend bool operator==(const TutorialCellAddress&, const TutorialCellAddress&) = default;
};

// An empty Value is legal and comes from a null or an empty string in the program.
struct TutorialCellValue {
  int32_t X = 0;
  int32_t Y = 0;
  std::string Value;
  TutorialCellValue() = default;
  TutorialCellValue(int32_t x, int32_t y, std::string value) : X(x), Y(y), Value(std::move(value)) {}
  friend bool operator==(const TutorialCellValue&, const TutorialCellValue&) = default;
};

// One command; only the fields of its opcode's argument form are set.
struct TutorialCommand {
  std::string Code;
  // Unset while HasTextArg is true means that the program gave an explicit null; an omitted
  // argument arrives as an empty string instead.
  std::optional<std::string> TextArg;
  bool HasTextArg = false;
  // Milliseconds, for WAIMSE and for the timeout of RECVAL.
  int32_t IntArg = 0;
  bool HasIntArg = false;
  // Representation code, mode or music kind. For ENDMUS it can stay unset, which differs from an
  // empty string.
  std::optional<std::string> StringArg;
  bool BoolArg = false;
  bool HasBoolArg = false;
  // Fully transparent black until SETCOL sets it, so check HasColorArg and not the value.
  eng::Color ColorArg{0, 0, 0, 0};
  bool HasColorArg = false;
  std::vector<TutorialCellAddress> Addresses;
  std::vector<TutorialCellValue> CellValues;
  // The cell and value of RECVAL; its timeout is in IntArg.
  std::optional<TutorialCellValue> RecCell;
  // The branches of IFELSE and CHKVAR. Either may be empty.
  std::vector<TutorialCommand> ThenCommands;
  std::vector<TutorialCommand> ElseCommands;
  std::vector<TutorialCommand> LoopCommands;
  std::string VarName;
  // Kept at 64 bits, unlike coordinates and times, which are cut to 32.
  int64_t VarValue = 0;
  bool HasVarValue = false;
  // One of < <= = >= >, set by CHKVAR alone.
  std::string CompareOp;
};

struct TutorialProgram {
  std::string Name;  // set by the client
  std::string Lang;  // set by the client
  std::vector<TutorialCommand> Commands;
};

// EXEMCR and FOREACH are listed as opcodes too, although the parser resolves them and they don't
// reach a finished program.
struct TutorialCommandCodes {
  static constexpr std::string_view DISALL = "DISALL";
  static constexpr std::string_view ENAALL = "ENAALL";
  static constexpr std::string_view VISALL = "VISALL";
  static constexpr std::string_view INVALL = "INVALL";
  static constexpr std::string_view CLRALL = "CLRALL";
  static constexpr std::string_view DISLST = "DISLST";
  static constexpr std::string_view ENALST = "ENALST";
  static constexpr std::string_view VISLST = "VISLST";
  static constexpr std::string_view INVLST = "INVLST";
  static constexpr std::string_view CLRLST = "CLRLST";
  static constexpr std::string_view WRITXT = "WRITXT";
  static constexpr std::string_view SHOTXT = "SHOTXT";
  static constexpr std::string_view HIDTXT = "HIDTXT";
  static constexpr std::string_view SHOTXB = "SHOTXB";
  static constexpr std::string_view HIDTXB = "HIDTXB";
  static constexpr std::string_view WRITXB = "WRITXB";
  static constexpr std::string_view PUTLST = "PUTLST";
  static constexpr std::string_view WAIMSE = "WAIMSE";
  static constexpr std::string_view RECVAL = "RECVAL";
  static constexpr std::string_view SWCFLD = "SWCFLD";
  static constexpr std::string_view SWMODE = "SWMODE";
  static constexpr std::string_view BEGMUS = "BEGMUS";
  static constexpr std::string_view ENDMUS = "ENDMUS";
  static constexpr std::string_view IFELSE = "IFELSE";
  static constexpr std::string_view SETSRC = "SETSRC";
  static constexpr std::string_view SETTRG = "SETTRG";
  static constexpr std::string_view RSTATT = "RSTATT";
  static constexpr std::string_view USETAT = "USETAT";
  static constexpr std::string_view SETCOL = "SETCOL";
  static constexpr std::string_view RSTCOL = "RSTCOL";
  static constexpr std::string_view RSTALA = "RSTALA";
  static constexpr std::string_view RSTALC = "RSTALC";
  static constexpr std::string_view BLKSEP = "BLKSEP";
  static constexpr std::string_view EXEMCR = "EXEMCR";
  static constexpr std::string_view SETVAR = "SETVAR";
  static constexpr std::string_view ADDVAR = "ADDVAR";
  static constexpr std::string_view CHKVAR = "CHKVAR";
  static constexpr std::string_view STRLOO = "STRLOO";
  static constexpr std::string_view EXILOO = "EXILOO";
  static constexpr std::string_view FOREACH = "FOREACH";

  // The parser accepts these kinds in upper or lower case and keeps the program's spelling, so
  // compare them without regard to case.
  static constexpr std::string_view MusicFanfare = "FANFARE";
  static constexpr std::string_view MusicBackground = "BACKGROUND";

  // Exactly one of the 40 opcodes (ordinal comparison).
  static bool IsKnown(std::string_view code);
};

}  // namespace qm
