#include "src/foundation/unicode_text.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>

namespace qm {

namespace {

locale_t Utf8Locale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t loc = Utf8Locale();
  return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

}  // namespace

std::u32string UnicodeText::CodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const locale_t loc = Utf8Locale();
  const locale_t previous = loc ? uselocale(loc) : static_cast<locale_t>(nullptr);
  mbstate_t state{};
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++pos;
      continue;
    }
    wchar_t wc = 0;
    const std::size_t used = loc ? mbrtowc(&wc, text.data() + pos, text.size() - pos, &state) : 0;
    if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      out.push_back(U'\uFFFD');
      state = mbstate_t{};
      ++pos;
    } else {
      out.push_back(static_cast<char32_t>(wc));
      pos += used;
    }
  }
  if (loc) uselocale(previous);
  return out;
}

bool UnicodeText::IsLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const locale_t loc = Utf8Locale();
  return loc && c != U'\uFFFD' && iswalnum_l(static_cast<wint_t>(c), loc);
}

int UnicodeText::CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  const std::u32string x = CodePoints(a);
  const std::u32string y = CodePoints(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t u = Upper(x[i]);
    const char32_t v = Upper(y[i]);
    if (u != v) return u < v ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

}  // namespace qm
