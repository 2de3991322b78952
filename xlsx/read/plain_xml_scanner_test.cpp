#include "xlsx/read/plain_xml_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "xlsx/model/error.h"

namespace {

using xlsx::PlainXmlScanner;

// Writes the events as one line of text. Adjacent character data is joined, as the two readers
// split it at different places; a prefixed attribute is written by its local name, which both
// readers give in their own form.
class Recorder : public xlsx::XmlHandler {
 public:
  void start(const xlsx::XmlName& name, const xlsx::XmlAttrs& attrs) override {
    flush();
    out += "<" + std::to_string(static_cast<int>(name.ns)) + ":" + std::string(name.local);
    for (const char** a = attrs.raw(); *a != nullptr; a += 2) {
      std::string n = a[0];
      std::size_t cut = n.find('\x01');
      if (cut == std::string::npos) cut = n.find(':');
      if (cut != std::string::npos) n = "^" + n.substr(cut + 1);
      out += " " + n + "=[" + a[1] + "]";
    }
    out += ">";
  }
  void end(const xlsx::XmlName& name) override {
    flush();
    out += "</" + std::to_string(static_cast<int>(name.ns)) + ":" + std::string(name.local) + ">";
  }
  void text(std::string_view data) override { pending += data; }
  void flush() {
    if (!pending.empty()) out += "{" + pending + "}";
    pending.clear();
  }
  std::string out, pending;
};

// The full parser's events, or none when it reports a fault.
std::optional<std::string> full_parse(const std::string& xml) {
  Recorder r;
  try {
    xlsx::parse_xml(r, xml, "t.xlsx", "sheet.xml");
  } catch (const xlsx::Error&) {
    return std::nullopt;
  }
  r.flush();
  return r.out;
}

// The scanner's events with the document fed in pieces of `piece` bytes, or none when it
// refuses the document.
std::optional<std::string> scan(const std::string& xml, std::size_t piece) {
  Recorder r;
  PlainXmlScanner scanner(r);
  try {
    for (std::size_t at = 0; at < xml.size(); at += piece) {
      scanner.feed(xml.data() + at, std::min(piece, xml.size() - at), false);
    }
    scanner.feed("", 0, true);
  } catch (const xlsx::NotPlainXml&) {
    return std::nullopt;
  }
  r.flush();
  return r.out;
}

const std::string main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string sheet(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n<worksheet xmlns=\"" +
         main_ns + "\" xmlns:x14ac=\"urn:x14ac\">" + body + "</worksheet>";
}

TEST(PlainXmlScanner, ReadsThePlainFormAsTheFullParserDoes) {
  const std::string strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  const std::string plain[] = {
      sheet(
          R"(<sheetData><row r="1" x14ac:dyDescent="0.25"><c r="A1" s="1" t="s"><v>0</v></c>)"
          R"(<c r='B1' t="inlineStr"><is><t>a &lt;&amp;&gt; &quot;&apos; &#65;&#x3042;&#x1F600;</t></is></c>)"
          R"(<c r = "C1"  t="str"><v>日本語 テキスト ]x ]] > </v></c><c r="D1"/></row></sheetData>)"),
      "<x:worksheet xmlns:x=\"" + strict + "\"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c>" +
          "</x:row></x:sheetData></x:worksheet>",
      "\xEF\xBB\xBF<worksheet xmlns=\"" + main_ns + "\"/>",
      "<?xml version='1.0' encoding='utf-8'?><worksheet xmlns=\"" + main_ns +
          "\"><sheetData/></worksheet>\n\n",
      // Line ends and white space: CR LF reads as LF, in values as spaces.
      sheet("\r\n<sheetData>\r\n<c a=\"x\ty\r\nz\">l1\r\nl2\rl3</c></sheetData>\r\n"),
      // Namespaces declared on inner elements, default namespace undeclared and redeclared.
      sheet(R"(<a xmlns="urn:other"><b/><c xmlns=""><d/></c></a><e/>)"),
      sheet(
          R"(<p:a xmlns:p="urn:p" p:k="1" k="2"/><extLst><ext xmlns:q="urn:q" q:x="1"/></extLst>)"),
      sheet(R"(<c xml:space="preserve">  </c>)"),
  };
  for (const std::string& xml : plain) {
    const auto expected = full_parse(xml);
    ASSERT_TRUE(expected.has_value()) << xml;
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, xml.size()}) {
      EXPECT_EQ(scan(xml, piece), expected) << xml << " in pieces of " << piece;
    }
  }
}

TEST(PlainXmlScanner, RefusesWhatIsNotPlain) {
  const std::string refused[] = {
      // Well-formed, but left to the full parser.
      sheet("<!-- note --><a/>"),
      sheet("<a><![CDATA[x]]></a>"),
      sheet("<?pi x?>"),
      "<!DOCTYPE worksheet><worksheet/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet/>",
      "\xFF\xFE<\0w\0/\0>\0",
      sheet("<\xC3\xA9l/>"),
      // Faults.
      sheet("<a></b>"),
      sheet("<a>"),
      sheet("<a/></worksheet><b/>"),
      sheet("<q:a/>"),
      sheet(R"(<a k="1" k="2"/>)"),
      sheet(R"(<a xmlns:p="urn:p" xmlns:q="urn:p" p:k="1" q:k="2"/>)"),
      sheet(R"(<a k="1"j="2"/>)"),
      sheet(R"(<a k="<"/>)"),
      sheet("<a>]]></a>"),
      sheet("<a>\x01</a>"),
      sheet("<a>\xC3</a>"),
      sheet("<a>\xED\xA0\x80</a>"),
      sheet("<a>\xEF\xBF\xBE</a>"),
      sheet("<a>&#0;</a>"),
      sheet("<a>&#xD800;</a>"),
      sheet("<a>&nbsp;</a>"),
      sheet("<a>&amp</a>"),
      sheet(R"(<a xmlns:p=""/>)"),
      "<?xml version=\"1.1\"?><worksheet/>",
      " <?xml version=\"1.0\"?><worksheet/>",
      "text<worksheet/>",
      "",
  };
  for (const std::string& xml : refused) {
    EXPECT_EQ(scan(xml, xml.size() + 1), std::nullopt) << xml;
    EXPECT_EQ(scan(xml, 2), std::nullopt) << xml;
  }
}

// Random damage to a document with most of the plain form's features: whatever the scanner
// accepts, the full parser accepts with the same events.
TEST(PlainXmlScanner, NeverAcceptsMoreThanTheFullParser) {
  const std::string seed = sheet(
      R"(<sheetFormatPr defaultColWidth="9.5"/><cols><col min="1" max="2" width="12"/></cols>)"
      R"(<sheetData><row r="1" x14ac:dyDescent="0.25"><c r="A1" t="s"><v>0</v></c>)"
      R"(<c r="B1" t="inlineStr"><is><r><t>a&amp;b</t></r><rPh><t>ア</t></rPh></is></c>)"
      R"(<c r="C1" t="e"><f>1/0</f><v>#DIV/0!</v></c></row></sheetData>)"
      R"(<extLst><ext xmlns:q="urn:q" q:x='&#x3042;'/></extLst>)");
  const std::string bytes = "<>&;:\"'=/ ]\r\n\t#x\x01\xC3\xA9\xE3\x81";
  std::mt19937 random(20261215);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string xml = seed;
    const int damage = 1 + static_cast<int>(random() % 3);
    for (int d = 0; d < damage; ++d) {
      const std::size_t at = random() % xml.size();
      switch (random() % 3) {
        case 0:
          xml.erase(at, 1 + random() % 3);
          break;
        case 1:
          xml.insert(at, 1, bytes[random() % bytes.size()]);
          break;
        default:
          xml.insert(at, xml.substr(random() % xml.size(), random() % 12));
      }
    }
    const auto scanned = scan(xml, 1 + random() % 40);
    if (!scanned) continue;
    ++accepted;
    EXPECT_EQ(scanned, full_parse(xml)) << xml;
  }
  // The damage leaves a fair share of documents plain, so the comparison is not empty.
  EXPECT_GT(accepted, 300);
}

}  // namespace
