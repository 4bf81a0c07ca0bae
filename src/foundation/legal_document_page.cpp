/*
 * Turns a small, strict subset of HTML into the engine's rich text and finds the page behind a
 * legal URL among the resources. Load maps the URL to a resource name, checks the file size, reads
 * the text and hands it to Convert. The converter walks the page once: Parse passes tags, entities
 * and plain text to their readers, a stack of open elements decides what may stand where, and
 * output is appended to one body. Unsupported markup stops the walk with an error naming the line,
 * so a result holds a whole document or none.
 */
#include "src/foundation/legal_document_page.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/resources.h"
#include "engine/text/rich_text.h"
#include "engine/text/utf8.h"
#include "src/foundation/application_settings.h"

namespace qm {
namespace {

// ASCII only and independent of the locale, so the bytes of multi-byte characters pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// A non-breaking space is not in this set, so it survives the collapsing of white space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}
std::string LowerCopy(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}
// Only the text is lowered; the prefix must already be in lower case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && LowerCopy(text.substr(0, prefix.size())) == prefix;
}

// A page's own name: "eula_en.html", nothing that could leave the folder.
bool IsPageName(std::string_view name) {
  constexpr std::string_view kExtension = ".html";
  // The length test refuses a bare ".html". The stem may hold no dot, slash or capital, so
  // "../eula.html" and "EULA.html" both fail.
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return false;
  return std::all_of(name.begin(), name.end() - kExtension.size(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Encodes one code point in one to four bytes: U+2013 becomes E2 80 93. It does not check its
// input; ReadEntity has already refused surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// What an element may contain follows from its kind. Structure holds blocks, List holds items, and
// Heading, Paragraph and Item are the kinds that make text legal.
enum class Kind { Structure, Title, Heading, Paragraph, List, Item, Inline, Link };

// One entry on the stack of open elements. The name is kept beside the kind because closing tags,
// list numbering and the head test depend on it.
struct Element {
  std::string name;
  Kind kind;
  int items = 0;  // list items so far, for numbering
};

struct Tag {
  std::string name;
  bool closing = false;
  bool selfClosing = false;
  // Empty when the tag has no href at all; an href without a value is an empty text instead, which
  // ResolveLink refuses.
  std::optional<std::string> href;
};

// Converts one page and is good for one run, since Run moves the title and body out. It holds only
// a view, so the page text must outlive it.
class Converter {
 public:
  explicit Converter(std::string_view html) : src(html) {}

  LegalDocumentResult Run() {
    LegalDocumentResult result;
    if (src.size() > LegalDocumentPage::MaxBytes) {
      result.Error = "the page is larger than " + std::to_string(LegalDocumentPage::MaxBytes) + " bytes";
      return result;
    }
    // Skips a UTF-8 byte order mark, which would otherwise count as text outside a paragraph.
    if (src.starts_with("\xEF\xBB\xBF")) pos = 3;
    // The characters are checked over the whole page before parsing, so the parser can work byte
    // by byte on well-formed text.
    if (!CheckCharacters() || !Parse()) {
      result.Error = error;
      return result;
    }
    if (title.empty()) {
      result.Error = "the page has no <title>";
      return result;
    }
    if (body.empty()) {
      result.Error = "the page has no text";
      return result;
    }
    result.Document = LegalDocument{std::move(title), std::move(body)};
    return result;
  }

 private:
  bool Fail(const std::string& message, size_t at) {
    const int line = 1 + static_cast<int>(std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(std::min(at, src.size())), '\n'));
    error = "line " + std::to_string(line) + ": " + message;
    return false;
  }

  // Well-formed UTF-8 without control characters other than tabs and line ends.
  bool CheckCharacters() {
    for (size_t i = pos; i < src.size();) {
      const auto c = static_cast<unsigned char>(src[i]);
      const size_t step = eng::utf8::StepLength(src, i);
      // A byte of 0x80 or more with a step of 1 is no complete character, so it is refused like a
      // control character.
      if ((c >= 0x80 && step == 1) || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
        return Fail("a byte that is not text", i);
      }
      i += step;
    }
    return true;
  }

  bool Parse() {
    while (pos < src.size()) {
      const char c = src[pos];
      if (c == '<') {
        if (!ReadMarkup()) return false;
      } else if (c == '&') {
        std::string decoded;
        if (!ReadEntity(decoded)) return false;
        // A decoded character is passed without collapsing, so a space written as a reference is
        // kept as typed.
        if (!Text(decoded, false)) return false;
      } else {
        const size_t end = src.find_first_of("<&", pos);
        const std::string_view chunk = src.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // The start is saved before moving on, so an error names the line where the text begins
        // rather than where it ends.
        const size_t start = pos;
        pos += chunk.size();
        if (!Text(chunk, true, start)) return false;
      }
    }
    // Only the innermost open element is named, and the error points to the end of the page.
    if (!open.empty()) return Fail("<" + open.back().name + "> is not closed", src.size());
    return true;
  }

  // ---- markup ----

  bool ReadMarkup() {
    const size_t start = pos;
    const std::string_view rest = src.substr(pos);
    // Comments are tested before the general "<!" case, which would otherwise refuse them as
    // unsupported.
    if (rest.starts_with("<!--")) {
      const size_t end = src.find("-->", pos + 4);
      if (end == std::string_view::npos) return Fail("a comment is not closed", start);
      pos = end + 3;
      return true;
    }
    if (rest.starts_with("<!")) {
      if (!StartsWithIgnoreCase(rest, "<!doctype")) return Fail("unsupported markup", start);
      const size_t end = src.find('>', pos);
      if (end == std::string_view::npos) return Fail("the doctype is not closed", start);
      pos = end + 1;
      return true;
    }
    Tag tag;
    if (!ReadTag(tag)) return false;
    return tag.closing ? Close(tag, start) : OpenElement(tag, start);
  }

  // Reads from '<' to the closing '>' and leaves the position after it. Attributes are checked for
  // form, but only href is kept.
  bool ReadTag(Tag& tag) {
    const size_t start = pos;
    ++pos;
    if (pos < src.size() && src[pos] == '/') {
      tag.closing = true;
      ++pos;
    }
    const size_t nameStart = pos;
    while (pos < src.size() && IsNameChar(src[pos])) ++pos;
    if (pos == nameStart) return Fail("a '<' that starts no tag (write &lt;)", start);
    tag.name = LowerCopy(src.substr(nameStart, pos - nameStart));
    while (true) {
      while (pos < src.size() && IsSpace(src[pos])) ++pos;
      if (pos >= src.size()) return Fail("<" + tag.name + "> is not finished", start);
      if (src[pos] == '>') {
        ++pos;
        return true;
      }
      // Tested before attributes, since '/' is no name character and would otherwise be reported
      // as a broken attribute.
      if (src.substr(pos).starts_with("/>")) {
        tag.selfClosing = true;
        pos += 2;
        return true;
      }
      // White space before the '>' of a closing tag was skipped above, so "</p >" is accepted
      // while "</p x>" is not.
      if (tag.closing) return Fail("a closing tag with attributes", start);
      const size_t attrStart = pos;
      while (pos < src.size() && IsNameChar(src[pos])) ++pos;
      if (pos == attrStart) return Fail("a broken attribute in <" + tag.name + ">", start);
      const std::string attr = LowerCopy(src.substr(attrStart, pos - attrStart));
      std::string value;
      while (pos < src.size() && IsSpace(src[pos])) ++pos;
      if (pos < src.size() && src[pos] == '=') {
        ++pos;
        while (pos < src.size() && IsSpace(src[pos])) ++pos;
        if (pos >= src.size()) return Fail("<" + tag.name + "> is not finished", start);
        if (src[pos] == '"' || src[pos] == '\'') {
          // Searches for the same quote character that opened the value, so the other kind may
          // stand inside it.
          const size_t end = src.find(src[pos], pos + 1);
          if (end == std::string_view::npos) return Fail("an attribute value is not closed", start);
          value = std::string(src.substr(pos + 1, end - pos - 1));
          pos = end + 1;
        } else {
          const size_t valueStart = pos;
          while (pos < src.size() && !IsSpace(src[pos]) && src[pos] != '>') ++pos;
          // An unquoted value runs to white space or '>', so a slash belongs to it.
          value = std::string(src.substr(valueStart, pos - valueStart));
        }
      }
      if (attr == "href") tag.href = std::move(value);
    }
  }

  bool ReadEntity(std::string& decoded) {
    const size_t start = pos;
    const size_t end = src.find(';', pos);
    // The distance limit keeps a bare '&' from pairing with a semicolon far along in the text. The
    // longest named entity here, "&hellip;", has a distance of 7.
    if (end == std::string_view::npos || end - pos > 12) return Fail("a '&' that starts no entity (write &amp;)", start);
    const std::string_view name = src.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    uint32_t cp = 0;
    if (name.starts_with("#")) {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string_view digits = name.substr(hex ? 2 : 1);
      // Six digits at most keep the sum within 32 bits: the largest hexadecimal value is 0xFFFFFF,
      // which the range test below then refuses.
      if (digits.empty() || digits.size() > 6) return Fail("a bad character reference", start);
      for (char d : digits) {
        const char l = Lower(d);
        int v = -1;
        if (l >= '0' && l <= '9') v = l - '0';
        if (hex && l >= 'a' && l <= 'f') v = l - 'a' + 10;
        if (v < 0) return Fail("a bad character reference", start);
        // For "&#x2013;" the sum goes 0x2, 0x20, 0x201, 0x2013.
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      }
      // Refuses values past the Unicode range, surrogates, and control characters other than tab
      // and line feed.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp < 0x20 && cp != '\n' && cp != '\t') || cp == 0x7F) {
        return Fail("a character reference to no character", start);
      }
    } else {
      static constexpr std::pair<std::string_view, uint32_t> kNamed[] = {
          {"amp", '&'},     {"lt", '<'},        {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
          {"nbsp", 0xA0},   {"copy", 0xA9},     {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026},
          {"laquo", 0xAB},  {"raquo", 0xBB},    {"bdquo", 0x201E}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
      };
      const auto* it = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& e) { return e.first == name; });
      if (it == std::end(kNamed)) return Fail("an unknown entity &" + std::string(name) + ";", start);
      cp = it->second;
    }
    AppendUtf8(decoded, cp);
    return true;
  }

  // ---- elements ----

  bool Inside(Kind kind) const {
    return std::any_of(open.begin(), open.end(), [kind](const Element& e) { return e.kind == kind; });
  }
  // Looks through the whole stack, not just the parent, so text inside "<p><b>" still counts as
  // being in a paragraph.
  bool InTextBlock() const {
    return std::any_of(open.begin(), open.end(), [](const Element& e) {
      return e.kind == Kind::Heading || e.kind == Kind::Paragraph || e.kind == Kind::Item;
    });
  }
  bool InHead() const {
    return std::any_of(open.begin(), open.end(), [](const Element& e) { return e.name == "head"; });
  }
  // An empty stack counts as structure, so a page may begin with a block without any "<html>"
  // around it.
  Kind ParentKind() const { return open.empty() ? Kind::Structure : open.back().kind; }
  int InlineDepth() const {
    return static_cast<int>(std::count_if(open.begin(), open.end(), [](const Element& e) {
      return e.kind == Kind::Inline || e.kind == Kind::Link;
    }));
  }
  int ListDepth() const {
    return static_cast<int>(std::count_if(open.begin(), open.end(), [](const Element& e) { return e.kind == Kind::List; }));
  }

  bool OpenElement(const Tag& tag, size_t at) {
    const std::string& n = tag.name;
    // These two never enter the stack, so they need no closing tag, and Close refuses one.
    const bool isVoid = n == "br" || n == "meta";
    if (tag.selfClosing && !isVoid) return Fail("<" + n + "/> must have a closing tag", at);
    if (n == "meta") {
      if (!InHead()) return Fail("<meta> outside <head>", at);
      return true;
    }
    if (n == "br") {
      if (!InTextBlock()) return Fail("<br> outside a paragraph", at);
      body += "\n";
      atLineStart = true;
      // A space before the break is dropped here, and one after it is dropped because a line has
      // just started.
      pendingSpace = false;
      return true;
    }
    // Tested before the push, so the stack never grows beyond MaxDepth.
    if (static_cast<int>(open.size()) >= LegalDocumentPage::MaxDepth) return Fail("elements nested too deeply", at);
    Kind kind;
    if (n == "html" || n == "head" || n == "body") {
      if (ParentKind() != Kind::Structure || InHead() || Inside(Kind::List)) return Fail("<" + n + "> in the wrong place", at);
      kind = Kind::Structure;
    } else if (n == "title") {
      if (!InHead() || ParentKind() != Kind::Structure) return Fail("<title> outside <head>", at);
      kind = Kind::Title;
    } else if (n == "h1" || n == "h2" || n == "h3" || n == "p") {
      if (ParentKind() != Kind::Structure || InHead()) return Fail("<" + n + "> inside another block", at);
      kind = n == "p" ? Kind::Paragraph : Kind::Heading;
      // Called before the opening tags are appended, so the owed line breaks land outside the size
      // and bold markup.
      StartBlock(2);
      if (n == "h1") body += "<size=130%><b>";
      if (n == "h2") body += "<size=115%><b>";
      if (n == "h3") body += "<b>";
    } else if (n == "ul" || n == "ol") {
      if ((ParentKind() != Kind::Structure && ParentKind() != Kind::Item) || InHead()) return Fail("<" + n + "> inside a paragraph", at);
      kind = Kind::List;
      // Only notes the break; the first item writes it. A list after a paragraph therefore gets an
      // empty line before it, a nested one just a new line.
      Break(ParentKind() == Kind::Item ? 1 : 2);
    } else if (n == "li") {
      if (ParentKind() != Kind::List) return Fail("<li> outside a list", at);
      kind = Kind::Item;
      // This reference into the stack must not be used after the push below, which may move the
      // elements.
      Element& list = open.back();
      ++list.items;
      StartBlock(1);
      // The list itself is already on the stack, so items of an outer list get no indent and those
      // one level deeper get 4 spaces.
      body += std::string(static_cast<size_t>(4 * (ListDepth() - 1)), ' ');
      body += list.name == "ol" ? std::to_string(list.items) + ". " : "\u2022 ";
    } else if (n == "b" || n == "strong" || n == "i" || n == "em" || n == "a") {
      if (!InTextBlock()) return Fail("<" + n + "> outside a paragraph", at);
      if (InlineDepth() >= LegalDocumentPage::MaxInlineDepth) return Fail("inline elements nested too deeply", at);
      // A space before the element stays outside it.
      if (pendingSpace && !atLineStart) body += ' ';
      pendingSpace = false;
      if (n == "a") {
        if (Inside(Kind::Link)) return Fail("a link inside a link", at);
        std::string url;
        if (!tag.href || !ResolveLink(*tag.href, url)) return Fail("a link without a usable address", at);
        kind = Kind::Link;
        // The link, colour and underline tags opened here must be closed in reverse order, as
        // Close does.
        body += "<link=\"" + url + "\"><color=" + std::string(LegalDocumentPage::LinkColor) + "><u>";
      } else {
        kind = Kind::Inline;
        body += (n == "b" || n == "strong") ? "<b>" : "<i>";
      }
    } else {
      return Fail("unsupported element <" + n + ">", at);
    }
    open.push_back(Element{n, kind});
    return true;
  }

  bool Close(const Tag& tag, size_t at) {
    if (tag.name == "br" || tag.name == "meta") return Fail("</" + tag.name + "> closes nothing", at);
    if (open.empty()) return Fail("</" + tag.name + "> closes nothing", at);
    // Elements must close in exact reverse order; overlapping ones such as "<b><i></b>" are an
    // error, not repaired.
    if (open.back().name != tag.name) return Fail("</" + tag.name + "> does not close <" + open.back().name + ">", at);
    // A copy, because the entry is destroyed by the pop, and ParentKind must see the stack without
    // it.
    const Element element = open.back();
    open.pop_back();
    switch (element.kind) {
      case Kind::Heading:
        body += element.name == "h3" ? "</b>" : "</b></size>";
        Break(2);
        break;
      case Kind::Paragraph:
        Break(2);
        break;
      case Kind::Item:
        Break(1);
        break;
      case Kind::List:
        // The parent is now what surrounds the list: a nested list owes one line end, an outer one
        // an empty line.
        Break(ParentKind() == Kind::Item ? 1 : 2);
        break;
      case Kind::Inline:
        // A space still pending stays so: "<b>a </b>b" comes out as "<b>a</b> b".
        body += (element.name == "b" || element.name == "strong") ? "</b>" : "</i>";
        break;
      case Kind::Link:
        body += "</u></color></link>";
        break;
      case Kind::Title:
      case Kind::Structure:
        break;
    }
    return true;
  }

  // Links to another page of the folder may be relative; everything else is a web or mail address.
  bool ResolveLink(const std::string& href, std::string& url) const {
    if (href.empty() || href.size() > LegalDocumentPage::MaxLinkLength) return false;
    if (std::any_of(href.begin(), href.end(), [](char c) {
          // A quote or angle bracket could end the link attribute early, because the address goes
          // into the rich text unescaped.
          return c == '"' || c == '<' || c == '>' || c == '\'' || IsSpace(c) || static_cast<unsigned char>(c) < 0x20;
        })) {
      return false;
    }
    // A bare page name such as "privacy_en.html" gets the web folder in front, which makes it an
    // address ResourceForUrl accepts.
    if (IsPageName(href)) {
      url = ApplicationSettings::LegalDocumentsBaseUrl() + href;
      return true;
    }
    // Only the test ignores case; the address itself is passed on as written.
    const std::string lower = LowerCopy(href);
    if (!lower.starts_with("https://") && !lower.starts_with("http://") && !lower.starts_with("mailto:")) return false;
    url = href;
    return true;
  }

  // ---- text ----

  // Line breaks owed before the next block's text: 1 a new line, 2 an empty line between.
  void Break(int lines) { pendingBreak = std::max(pendingBreak, lines); }
  // Writes the larger of the owed and the requested breaks, not their sum: a paragraph owes 2 and
  // a following item asks for 1, so 2 are written. Nothing goes before the first block.
  void StartBlock(int lines) {
    Break(lines);
    if (!body.empty()) body += std::string(static_cast<size_t>(pendingBreak), '\n');
    pendingBreak = 0;
    pendingSpace = false;
    atLineStart = true;
  }

  // Takes a chunk of source text or one decoded entity. With collapse set, a run of white space
  // becomes one pending space, written only when more text follows on the same line.
  bool Text(std::string_view text, bool collapse, size_t at = std::string_view::npos) {
    if (at == std::string_view::npos) at = pos;
    // A decoded entity is never blank, so outside a paragraph even a referenced space is an error.
    const bool blank = collapse && std::all_of(text.begin(), text.end(), IsSpace);
    if (Inside(Kind::Title)) {
      for (char c : text) {
        if (collapse && IsSpace(c)) {
          // Leading spaces are ignored and trailing ones never written, so "  A  B " becomes "A
          // B".
          titleSpace = !title.empty();
        } else {
          if (titleSpace) title += ' ';
          titleSpace = false;
          title += c;
        }
      }
      return true;
    }
    if (blank) {
      // Indentation between blocks is ignored, but a gap between two inline elements still
      // separates their words.
      if (InTextBlock()) pendingSpace = true;
      return true;
    }
    if (!InTextBlock()) return Fail("text outside a paragraph", at);
    std::string shown;
    for (char c : text) {
      if (collapse && IsSpace(c)) {
        pendingSpace = true;
        continue;
      }
      if (pendingSpace && !atLineStart) shown += ' ';
      pendingSpace = false;
      atLineStart = false;
      shown += c;
    }
    // Only the page's text is escaped; the converter's own tags go straight into the body and stay
    // active.
    body += eng::EscapeRichText(shown);
    return true;
  }

  std::string_view src;
  size_t pos = 0;
  // The open elements, outermost first; each nesting rule and each closing tag is checked against
  // it.
  std::vector<Element> open;
  std::string title;
  bool titleSpace = false;
  std::string body;
  // Line ends owed but not yet written, so trailing breaks never reach the end of the body.
  int pendingBreak = 0;
  // White space was seen but not written; it becomes one space or is dropped at a line start.
  bool pendingSpace = false;
  bool atLineStart = true;
  std::string error;
};

}  // namespace

bool LegalDocumentPage::IsLegalUrl(std::string_view url) { return url.starts_with(ApplicationSettings::LegalDocumentsBaseUrl()); }

std::optional<std::string> LegalDocumentPage::ResourceForUrl(std::string_view url) {
  if (!IsLegalUrl(url)) return std::nullopt;
  std::string_view name = url.substr(ApplicationSettings::LegalDocumentsBaseUrl().size());
  // Cuts a query or fragment, so "eula_en.html?x=1#top" is looked up as "eula_en.html"; without
  // either, the name stays whole.
  name = name.substr(0, name.find_first_of("?#"));
  if (!IsPageName(name)) return std::nullopt;
  return std::string(ResourceFolder) + std::string(name);
}

LegalDocumentResult LegalDocumentPage::Convert(std::string_view html) { return Converter(html).Run(); }

LegalDocumentResult LegalDocumentPage::Load(std::string_view url) {
  LegalDocumentResult result;
  const std::optional<std::string> resource = ResourceForUrl(url);
  if (!resource) {
    result.Error = "not a page of the legal folder: " + std::string(url);
    return result;
  }
  const std::optional<std::filesystem::path> file = eng::Resources::Find(*resource, {""});
  std::error_code ec;
  if (!file) {
    result.Error = "missing page " + *resource;
    return result;
  }
  // The size is checked before loading, so an oversized file is never read into memory. An error
  // while asking is refused the same way.
  if (std::filesystem::file_size(*file, ec) > MaxBytes || ec) {
    result.Error = "page " + *resource + " is unreadable or too large";
    return result;
  }
  const std::optional<std::string> text = eng::Resources::LoadText(*resource);
  if (!text) {
    result.Error = "unreadable page " + *resource;
    return result;
  }
  result = Convert(*text);
  // The converter knows only the line, so the resource name is put in front of its message.
  if (!result.Document) result.Error = *resource + ", " + result.Error;
  return result;
}

}  // namespace qm
