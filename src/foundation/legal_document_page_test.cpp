/*
 * Checks the legal page converter from three sides: hand-written pages that must become exact rich
 * text, malformed pages that must give an error and no document, and the shipped pages, which must
 * load in each supported language. The hand-written cases go straight to Convert, usually through
 * one helper that wraps a fragment in a complete page. The later tests start from addresses that
 * the application settings supply. The last one replaces the global resource roots with a
 * temporary folder and puts the saved roots back at its end.
 */
#include "src/foundation/legal_document_page.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/resources.h"
#include "engine/text/rich_text.h"
#include "src/foundation/application_settings.h"
#include "src/foundation/game_settings.h"
#include "testing/foundation/temp_dir_testing.h"

namespace qm {
namespace {

std::string Page(const std::string& body, const std::string& title = "Terms") {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body>\n" + body + "\n</body></html>\n";
}

std::string Base() { return ApplicationSettings::LegalDocumentsBaseUrl(); }

// Bodies are compared whole, so the spacing between blocks counts: a blank line between
// paragraphs, headings and top-level lists, a single line break between list items, and four
// spaces before a nested item.
TEST(LegalDocumentPage, TheMarkupSubsetBecomesRichText) {
  struct Case {
    std::string body;
    std::string richText;
  };
  // The tags that open around a link's text; the expected strings close them in reverse order.
  const std::string link = "<color=" + std::string(LegalDocumentPage::LinkColor) + "><u>";
  // A less-than sign from an entity is expected with an empty bold pair right after it, so the
  // letters that follow cannot complete a tag. Runs of ordinary spaces shrink to one, while a
  // non-breaking space is kept.
  const Case cases[] = {
      {"<p>One   two\n three</p><p>Four</p>", "One two three\n\nFour"},
      {"<h1>Title</h1><h2>Part</h2><h3>Small</h3><p>x</p>",
       "<size=130%><b>Title</b></size>\n\n<size=115%><b>Part</b></size>\n\n<b>Small</b>\n\nx"},
      {"<p>a <b>bold</b> and <strong>strong</strong>, <i>it</i> <em>em</em></p>", "a <b>bold</b> and <b>strong</b>, <i>it</i> <i>em</i>"},
      {"<p>line<br>next<br/>last</p>", "line\nnext\nlast"},
      {"<ul><li>one</li><li>two</li></ul><ol><li>first</li><li>second</li></ol>",
       "\u2022 one\n\u2022 two\n\n1. first\n2. second"},
      {"<ul><li>outer<ul><li>inner</li></ul></li><li>next</li></ul><p>after</p>",
       "\u2022 outer\n    \u2022 inner\n\u2022 next\n\nafter"},
      {"<p><a href=\"https://example.org/x?a=1\">web</a> <a href='mailto:me@example.org'>mail</a></p>",
       "<link=\"https://example.org/x?a=1\">" + link + "web</u></color></link> <link=\"mailto:me@example.org\">" + link +
           "mail</u></color></link>"},
      // A page of the same folder may be named alone.
      {"<p><a href=\"privacy_de.html\">p</a></p>", "<link=\"" + Base() + "privacy_de.html\">" + link + "p</u></color></link>"},
      {"<p>&lt;b&gt; &amp; &quot;q&quot; &#65;&#x42; &nbsp;x</p>", "<<b></b>b> & \"q\" AB \u00a0x"},
      {"<!-- note --><p>x<!-- inside --></p>", "x"},
      {"\n  <p>  padded  </p>  \n", "padded"},
  };
  for (const Case& c : cases) {
    const LegalDocumentResult result = LegalDocumentPage::Convert(Page(c.body));
    // A failed conversion ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(result.Document) << c.body << ": " << result.Error;
    EXPECT_EQ(result.Document->Body, c.richText) << c.body;
    EXPECT_EQ(result.Document->Title, "Terms");
  }
}

// Proves the escaping by a round trip: the body goes through the real rich-text parser, and what
// it shows must be the literal characters of the source, tags included.
TEST(LegalDocumentPage, TextCannotOpenRichTextTags) {
  // Tags of the label's own markup, written as text or as entities, stay text.
  const LegalDocumentResult result = LegalDocumentPage::Convert(
      Page("<p>&lt;link=\"x\"&gt;tap&lt;/link&gt; &lt;color=#f00&gt;red &lt;size=900&gt;big &lt;br&gt;</p>", "A &lt;b&gt; title"));
  ASSERT_TRUE(result.Document) << result.Error;
  const std::vector<eng::TextRun> runs = eng::ParseRichText(result.Document->Body);
  EXPECT_EQ(eng::VisibleText(runs), "<link=\"x\">tap</link> <color=#f00>red <size=900>big <br>");
  for (const eng::TextRun& run : runs) {
    EXPECT_FALSE(run.link || run.color) << run.text;
    EXPECT_EQ(run.sizeAbsolute, 0) << run.text;
  }
  // The title is plain text, so its entities are decoded but no empty bold pair is added as in the
  // body.
  EXPECT_EQ(result.Document->Title, "A <b> title");
}

TEST(LegalDocumentPage, BadPagesAreRefusedWithTheirLine) {
  struct Case {
    std::string html;
    std::string error;
  };
  // Several cases sit just past a limit or pin which error wins. Seven nested inline elements
  // exceed the limit of 6, and 14 characters of address plus 200 letters exceed 200. D800 is half
  // of a surrogate pair, so it names no character. A page with a bad byte and no title must report
  // the byte, and an empty input, which lacks both title and text, must report the title.
  const Case cases[] = {
      {Page("<p>open"), "</body> does not close <p>"},
      {"<html><body><p>open", "<p> is not closed"},
      {Page("<p><b>x</p></b>"), "</p> does not close <b>"},
      {Page("<p>x</p></p>"), "</p> does not close <body>"},
      {Page("<div>x</div>"), "unsupported element <div>"},
      {Page("<script>alert(1)</script>"), "unsupported element <script>"},
      {Page("loose text"), "text outside a paragraph"},
      {Page("<p><p>x</p></p>"), "<p> inside another block"},
      {Page("<li>x</li>"), "<li> outside a list"},
      {Page("<ul>text</ul>"), "text outside a paragraph"},
      {Page("<p>a < b</p>"), "a '<' that starts no tag"},
      {Page("<p>fish & chips</p>"), "a '&' that starts no entity"},
      {Page("<p>&bogus;</p>"), "an unknown entity &bogus;"},
      {Page("<p>&#0;</p>"), "a character reference to no character"},
      {Page("<p>&#xD800;</p>"), "a character reference to no character"},
      {Page("<p><a href=\"javascript:alert(1)\">x</a></p>"), "a link without a usable address"},
      {Page("<p><a href=\"https://x\"><a href=\"https://y\">x</a></a></p>"), "a link inside a link"},
      {Page("<p><a href='https://e.org/\">x'>x</a></p>"), "a link without a usable address"},
      {Page("<p><a>x</a></p>"), "a link without a usable address"},
      {Page("<p><a href=\"../eula_en.html\">x</a></p>"), "a link without a usable address"},
      {Page("<p><a href=\"https://e.org/" + std::string(LegalDocumentPage::MaxLinkLength, 'a') + "\">x</a></p>"),
       "a link without a usable address"},
      {Page("<p><b><i><b><i><b><i><b>deep</b></i></b></i></b></i></b></p>"), "inline elements nested too deeply"},
      {Page("<p>x</p><!-- open"), "a comment is not closed"},
      {Page("<p>x</p>", ""), "the page has no <title>"},
      {Page(""), "the page has no text"},
      {"<html><body><p>\xff</p></body></html>", "a byte that is not text"},
      {"<html><body><p>a\x01</p></body></html>", "a byte that is not text"},
      {"<html><body><p", "<p> is not finished"},
      {"", "the page has no <title>"},
  };
  for (const Case& c : cases) {
    const LegalDocumentResult result = LegalDocumentPage::Convert(c.html);
    EXPECT_FALSE(result.Document) << c.html;
    // Looked for as a part of the error, since a line number can stand before the message.
    EXPECT_NE(result.Error.find(c.error), std::string::npos) << c.html << " -> " << result.Error;
  }
  EXPECT_EQ(LegalDocumentPage::Convert(Page("<p>x</p>\n<p>y</b>")).Error, "line 5: </b> does not close <p>");

  std::string nested;
  // Each round opens two elements, so 16 rounds nest 32 deep against a limit of 16. None of them
  // is closed, so the depth error has to be raised before the closing body tag is reached.
  for (int i = 0; i < LegalDocumentPage::MaxDepth; ++i) nested += "<ul><li>x";
  EXPECT_NE(LegalDocumentPage::Convert(Page(nested)).Error.find("nested too deeply"), std::string::npos);
  // The paragraph text alone fills the limit of 262144 bytes, and the markup around it takes the
  // page over.
  EXPECT_NE(LegalDocumentPage::Convert(Page("<p>" + std::string(LegalDocumentPage::MaxBytes, 'x') + "</p>")).Error.find("larger than"),
            std::string::npos);
}

TEST(LegalDocumentPage, OnlyPagesOfTheLegalFolderNameAResource) {
  struct Case {
    std::string url;
    std::optional<std::string> resource;
  };
  // A fragment after '#' is dropped before the name is checked. A parent step, a subfolder, a
  // capital letter, another extension and an empty name each give no resource, even under the
  // right base address.
  const Case cases[] = {
      {Base() + "eula_de.html", "Legal/eula_de.html"},
      {Base() + "privacy_en.html#rights", "Legal/privacy_en.html"},
      {Base() + "../secret.html", std::nullopt},
      {Base() + "sub/eula_de.html", std::nullopt},
      {Base() + "Eula_de.html", std::nullopt},
      {Base() + "eula_de.txt", std::nullopt},
      {Base() + ".html", std::nullopt},
      {"https://example.org/quelmira/legal/eula_de.html", std::nullopt},
      {ApplicationSettings::GameWebsiteUrl(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LegalDocumentPage::ResourceForUrl(c.url), c.resource) << c.url;
  EXPECT_TRUE(LegalDocumentPage::IsLegalUrl(ApplicationSettings::GetEulaUrl("fr")));
  EXPECT_FALSE(LegalDocumentPage::IsLegalUrl(ApplicationSettings::HelpGuideUrl()));
}

TEST(LegalDocumentPage, EveryShippedPageExistsAndConverts) {
  for (const std::string_view code : GameSettings::SupportedLanguageCodes) {
    for (const std::string& url : {ApplicationSettings::GetEulaUrl(code), ApplicationSettings::GetPrivacyPolicyUrl(code)}) {
      const LegalDocumentResult result = LegalDocumentPage::Load(url);
      ASSERT_TRUE(result.Document) << url << ": " << result.Error;
      EXPECT_NE(result.Document->Title.find("QUELMIRA"), std::string::npos) << url;
      // Catches a page that converts without error but has lost most of its text.
      EXPECT_GT(result.Document->Body.size(), 2000u) << url;
      // The pages link each other in their own language.
      const std::string other = url.find("eula_") != std::string::npos ? ApplicationSettings::GetPrivacyPolicyUrl(code)
                                                                         : ApplicationSettings::GetEulaUrl(code);
      // Convert completes a bare page name with the base address, so the full address is expected
      // however the page wrote the link.
      EXPECT_NE(result.Document->Body.find("<link=\"" + other + "\">"), std::string::npos) << url;
    }
  }
}

TEST(LegalDocumentPage, AMissingOrBrokenShippedPageIsAnError) {
  // The roots are shared by the whole process, so they are kept here for the tests that run
  // afterwards.
  const std::vector<std::filesystem::path> saved = eng::Resources::Roots();
  qm::testing::TempDir dir;
  dir.Write("Legal/eula_en.html", "<html><body><p>unclosed</body></html>");
  // The temporary folder becomes the only root, which hides the shipped pages: the English licence
  // is now the broken one and the privacy notice does not exist.
  eng::Resources::SetRoots({dir.path()});
  EXPECT_NE(LegalDocumentPage::Load(ApplicationSettings::GetEulaUrl("en")).Error.find("Legal/eula_en.html, line 1"),
            std::string::npos);
  EXPECT_NE(LegalDocumentPage::Load(ApplicationSettings::GetPrivacyPolicyUrl("en")).Error.find("missing page"),
            std::string::npos);
  EXPECT_NE(LegalDocumentPage::Load("https://example.org/").Error.find("not a page"), std::string::npos);
  // Reached even when a check above fails, because those are EXPECT checks, which do not leave the
  // test.
  eng::Resources::SetRoots(saved);
}

}  // namespace
}  // namespace qm
