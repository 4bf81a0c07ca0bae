/*
 * Decides whether a string is one of the opcodes by a linear search through a fixed table built
 * from the header's constants.
 */
#include "src/tutorial/tutorial_program.h"

#include <algorithm>
#include <array>

namespace qm {

bool TutorialCommandCodes::IsKnown(std::string_view code) {
  static constexpr std::array<std::string_view, 40> kCodes = {
      DISALL, ENAALL, VISALL, INVALL, CLRALL, DISLST, ENALST, VISLST, INVLST, CLRLST, WRITXT, SHOTXT, HIDTXT, SHOTXB,
      HIDTXB, WRITXB, PUTLST, WAIMSE, RECVAL, SWCFLD, SWMODE, BEGMUS, ENDMUS, IFELSE, SETSRC, SETTRG, RSTATT, USETAT,
      SETCOL, RSTCOL, RSTALA, RSTALC, BLKSEP, EXEMCR, SETVAR, ADDVAR, CHKVAR, STRLOO, EXILOO, FOREACH};
  // The empty code is refused up front because table slots without an initializer would be empty
  // views and match it.
  return !code.empty() && std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

}  // namespace qm
