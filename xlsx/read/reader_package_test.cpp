// How producers lay out packages, and what the reader does with broken ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

// The strict pair replaces the first two in the "strict namespaces" variant. The package
// relationships namespace is the same in both forms, so it has no twin.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const std::string kStrictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
const std::string kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// Leaves three elements open, so a case can cut the part short inside the colour scheme or append
// the closing tags itself.
const std::string kThemeHead =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T">)"
    R"(<a:themeElements><a:clrScheme name="T">)";
// The text is stored inline, so the cell needs no shared strings part.
const char* kOneCell =
    R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>hello</t></is></c></row></sheetData>)";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "aba" into "aabaa". An empty from would match at each
// position and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
    s.replace(p, from.size(), to);
  }
  return s;
}

// Applies `change` to every member (name and bytes) of the standard one-cell workbook.
std::string variant(const std::function<void(std::string&, std::string&)>& change) {
  std::vector<ZipMember> members = one_sheet_parts(kOneCell);
  for (auto& [name, data] : members) change(name, data);
  return zip_parts(members);
}

// Each variant is a different spelling of the same workbook, so one set of expectations serves
// them all: one sheet named Sheet1 with "hello" in A1.
TEST(ReaderPackage, ProducerVariantsAllRead) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain", variant([](std::string&, std::string&) {})},
      {"strict namespaces", variant([](std::string&, std::string& d) {
         d = replace_all(replace_all(d, kMain, kStrictMain), kRel, kStrictRel);
       })},
      {"prefixed elements and ns:id", variant([](std::string& n, std::string& d) {
         // Without a default namespace an unprefixed element belongs to none, so in these two
         // parts the elements need the new prefix. The relationship parts keep their default
         // namespace.
         if (n == "xl/workbook.xml" || n == "xl/worksheets/sheet1.xml") {
           d = replace_all(
               d, "xmlns=\"" + kMain + "\" xmlns:r=", "xmlns:x=\"" + kMain + "\" xmlns:ns=");
           d = replace_all(d, "r:id=", "ns:id=");
           for (const char* tag :
                {"workbook", "sheets", "sheet", "worksheet", "sheetData", "row", "c", "is", "t"}) {
             // The character after the tag name is part of the search, so "sheet" does not also
             // hit "sheets" or "sheetData".
             d = replace_all(d, std::string("<") + tag + " ", std::string("<x:") + tag + " ");
             d = replace_all(d, std::string("<") + tag + ">", std::string("<x:") + tag + ">");
             d = replace_all(d, std::string("<") + tag + "/", std::string("<x:") + tag + "/");
             d = replace_all(d, std::string("</") + tag + ">", std::string("</x:") + tag + ">");
           }
         }
       })},
      {"backslashes and upper case in member names", variant([](std::string& n, std::string&) {
         // xl/worksheets/sheet1.xml becomes XL\worksheets\sheet1.xml while the relationship
         // targets keep their spelling, so the part is found only if names are compared in a
         // normalised form.
         if (n.starts_with("xl/")) n = replace_all("XL\\" + n.substr(3), "/", "\\");
       })},
      {"renamed workbook part with absolute targets", variant([](std::string& n, std::string& d) {
         // The .rels part is looked up by the name of its source part, so both must be renamed
         // together.
         if (n == "xl/workbook.xml") n = "xl/book.xml";
         if (n == "xl/_rels/workbook.xml.rels") n = "xl/_rels/book.xml.rels";
         d = replace_all(d, "Target=\"xl/workbook.xml\"", "Target=\"/xl/book.xml\"");
         d = replace_all(d, "Target=\"worksheets/", "Target=\"/xl/worksheets/");
       })},
      {"relative target with dot segments", variant([](std::string&, std::string& d) {
         // Resolved from the xl folder: ".." removes xl, and the target names it again.
         d = replace_all(d, "Target=\"worksheets/", "Target=\"./../xl/worksheets/");
       })},
      {"no content types, no docProps", zip_parts([] {
         auto m = one_sheet_parts(kOneCell);
         // Drops whichever member one_sheet_parts lists first; the case depends on that order.
         m.erase(m.begin());
         return m;
       }())},
  };
  for (const auto& c : cases) {
    // Caught per variant, so that an Error is reported under the variant's name and the remaining
    // ones still run.
    try {
      Workbook wb = read_workbook_from_memory(c.bytes, "book.xlsx");
      ASSERT_EQ(wb.sheet_count(), 1u) << c.name;
      EXPECT_EQ(wb.sheet(0).title(), "Sheet1") << c.name;
      EXPECT_EQ(wb.sheet(0).value(1, 1), CellValue(std::string("hello"))) << c.name;
    } catch (const Error& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

// The workbook lists the sheets as rId3, rId2, rId1, against the order of both the ids and the
// sheetId values, so Zeta before Alpha shows that the order of the sheet elements counts.
TEST(ReaderPackage, WorksheetsInWorkbookOrderWithoutChartSheets) {
  std::string rels = "<Relationships xmlns=\"" + kPackageRel + "\">";
  // Each text starts inside the Id attribute and stops inside Target; the line that appends it
  // supplies the outer quotes and brackets.
  for (const char* r : {"rId1\" Type=\""
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "worksheet\" Target=\"worksheets/sheet1.xml",
                        "rId2\" Type=\""
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "chartsheet\" Target=\"chartsheets/sheet1.xml",
                        "rId3\" Type=\""
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "worksheet\" Target=\"worksheets/sheet2.xml"}) {
    rels += std::string("<Relationship Id=\"") + r + "\"/>";
  }
  rels += "</Relationships>";
  std::string workbook =
      "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
      "\"><sheets><sheet name=\"Zeta\" sheetId=\"3\" r:id=\"rId3\" state=\"veryHidden\"/>"
      "<sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"Alpha\" sheetId=\"1\" r:id=\"rId1\" state=\"hidden\"/>"
      "</sheets></workbook>";
  // Alpha points to the standard sheet1.xml with the "hello" cell, Zeta to a worksheet without any
  // sheetData.
  auto members = one_sheet_parts(
      kOneCell, {{"xl/workbook.xml", workbook},
                 {"xl/_rels/workbook.xml.rels", rels},
                 {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
                 {"xl/worksheets/sheet2.xml", "<worksheet xmlns=\"" + kMain + "\"/>"}});
  TempFile file(zip_parts(members));
  // Zeta stays although it is very hidden: such a sheet is left out only when its part cannot be
  // had.
  EXPECT_EQ(read_worksheet_titles(file.path()), (std::vector<std::string>{"Zeta", "Alpha"}));
  Workbook wb = read_workbook(file.path());
  ASSERT_EQ(wb.sheet_count(), 2u);
  EXPECT_EQ(wb.sheet(0).state(), SheetState::very_hidden);
  EXPECT_EQ(wb.sheet(1).state(), SheetState::hidden);
  EXPECT_EQ(wb.sheet(1).value(1, 1), CellValue(std::string("hello")));
}

// Very hidden sheets that producers leave without a part: the applications open the workbook,
// and only that sheet cannot be had.
TEST(ReaderPackage, VeryHiddenSheetsWithoutAPartAreLeftOut) {
  // The three very hidden sheets lack a part in different ways: an empty id, a relationship whose
  // target gone.xml is not in the package, and an id without a relationship. In
  // read_workbook_layout the first and last leave found null, the second fails the has check.
  const std::string worksheet_rel =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
  const std::string rels =
      "<Relationships xmlns=\"" + kPackageRel + "\"><Relationship Id=\"rId1\" Type=\"" +
      worksheet_rel + "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
      worksheet_rel + "\" Target=\"worksheets/gone.xml\"/></Relationships>";
  const std::string workbook =
      "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
      "\"><sheets><sheet name=\"Empty id\" sheetId=\"2\" r:id=\"\" state=\"veryHidden\"/>"
      "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Part gone\" sheetId=\"3\" r:id=\"rId2\" state=\"veryHidden\"/>"
      "<sheet name=\"No relationship\" sheetId=\"4\" r:id=\"rId9\" state=\"veryHidden\"/>"
      "</sheets></workbook>";
  TempFile file(zip_parts(one_sheet_parts(
      kOneCell, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}})));
  EXPECT_EQ(read_worksheet_titles(file.path()), std::vector<std::string>{"Data"});
  const Workbook wb = read_workbook(file.path());
  ASSERT_EQ(wb.sheet_count(), 1u);
  EXPECT_EQ(wb.sheet(0).value(1, 1), CellValue(std::string("hello")));
  for (const char* title : {"Empty id", "Part gone", "No relationship"}) {
    EXPECT_EQ(wb.find_sheet(title), nullptr) << title;
  }
}

// Rows that a producer writes once per cell read as one row, as the applications read them: a
// cell given twice keeps the last, a height given later replaces the earlier one.
TEST(ReaderPackage, RepeatedRowElementsMerge) {
  // Row 1 comes back after row 2 with D1, so comparing with the previous row alone would not be
  // enough. The closing empty row 1 must not clear cells or height.
  const Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                         R"(<row r="1"><c r="C1"><v>3</v></c></row>)"
                         R"(<row r="1" ht="30"><c r="B1"><v>2</v></c><c r="C1"><v>33</v></c></row>)"
                         R"(<row r="2"><c r="A2"><v>4</v></c></row>)"
                         R"(<row r="1"><c r="D1"><v>5</v></c></row>)"
                         R"(<row r="2"><c r="A2"><v>44</v></c></row><row r="1"/></sheetData>)"),
      "rows.xlsx");
  const Worksheet& ws = wb.sheet(0);
  const struct {
    int row, col;
    std::int64_t value;
  } cells[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 33}, {1, 4, 5}, {2, 1, 44}};
  for (const auto& c : cells) {
    EXPECT_EQ(ws.value(c.row, c.col), CellValue(c.value)) << c.row << "," << c.col;
  }
  ASSERT_EQ(ws.rows().size(), 2u);
  EXPECT_EQ(ws.rows()[0].cells.size(), 4u);
  // Set by the third row element; the two later ones for row 1 have no ht and leave it alone.
  EXPECT_EQ(ws.row_height(1), 30.0);
  EXPECT_EQ(ws.max_row(), 2);
  EXPECT_EQ(ws.max_col(), 4);
}

std::string sheet_with(const std::string& data) { return one_sheet_workbook(data); }

// The little-endian 16-bit field at `at`.
std::size_t u16(const std::string& zip, std::size_t at) {
  // The casts keep a byte from 0x80 up from turning negative where char is signed. The bytes 0x34
  // 0x12 give 0x34 | 0x1200 = 0x1234.
  return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8;
}

// Overwrites `field` at `offset` in the central directory entry of the sheet member.
std::string with_sheet_entry_field(std::string zip, std::size_t offset, const std::string& field) {
  // PK\x01\x02 marks a central directory entry: the name length is at 28 and the name follows the
  // fixed 46 bytes. The whole name is compared, so only the sheet's entry changes.
  for (std::size_t dir = zip.find("PK\x01\x02"); dir != std::string::npos;
       dir = zip.find("PK\x01\x02", dir + 4)) {
    if (zip.compare(dir + 46, u16(zip, dir + 28), "xl/worksheets/sheet1.xml") == 0) {
      // Overwriting in place keeps other offsets valid, provided the field is no longer than the
      // one it covers. The local header keeps its original values. Two bytes 05 00 written at 24
      // change only the low half of the four-byte size, which makes 5 for a small sheet.
      zip.replace(dir + offset, field.size(), field);
    }
  }
  return zip;
}

// Flips every bit of one byte in the middle of the sheet member's deflated data.
std::string with_damaged_sheet_data(std::string zip) {
  // Local headers come first, and libzip writes the sizes into them.
  const std::size_t local = zip.find("xl/worksheets/sheet1.xml") - 30;
  // The data follows the 30 fixed bytes, the name (length at 26) and the extra field (length at
  // 28) of the local header.
  const std::size_t data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
  // Reads the low half of the four-byte compressed size, which is enough while the sheet deflates
  // to less than 64 KiB.
  const std::size_t size = u16(zip, local + 18);
  // Headers and sizes stay consistent, so the damage shows only in decoding the data or in its
  // checksum.
  zip[data + size / 2] = static_cast<char>(~zip[data + size / 2]);
  return zip;
}

TEST(ReaderPackage, BadInputGivesOneClearError) {
  const std::string good = one_sheet_workbook(kOneCell);
  // A 3 GiB sheet declared in the central directory: the reader must refuse before inflating.
  const std::string big_member = with_sheet_entry_field(good, 24, std::string("\0\0\0\xC0", 4));
  // Each message is a fragment to look for in the error. Where it says book.xlsx, that is the
  // package name, replaced by the path when the case is read from a file.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty file", "", "not a zip package"},
      {"text file", "hello, world\n", "not a zip package"},
      {"OLE compound file",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), "encrypted"},
      {"truncated zip", good.substr(0, good.size() / 2), "book.xlsx"},
      {"no workbook part", zip_parts({{"hello.txt", "hi"}}), "no workbook part"},
      {"malformed sheet XML", sheet_with("<sheetData><row></sheetData>"),
       "book.xlsx: xl/worksheets/sheet1.xml: line 1: malformed XML"},
      {"document type declaration", zip_parts([] {
         auto m = one_sheet_parts(kOneCell);
         for (auto& [n, d] : m) {
           if (n == "xl/worksheets/sheet1.xml")
             d = "<!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>" + d;
         }
         return m;
       }()),
       "document type declaration refused"},
      {"shared string out of range",
       sheet_with(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)"),
       "shared string index '0' out of range"},
      {"style index not a number",
       sheet_with(R"(<sheetData><row r="1"><c r="A1" s="x"><v>0</v></c></row></sheetData>)"),
       "style index 'x' is not a number"},
      {"column beyond XFD",
       sheet_with(R"(<sheetData><row r="1"><c r="XFE1"><v>0</v></c></row></sheetData>)"),
       "cell reference 'XFE1' beyond XFD1048576"},
      {"row beyond 1048576",
       sheet_with(R"(<sheetData><row r="1048577"><c><v>0</v></c></row></sheetData>)"),
       "outside 1 to 1048576"},
      {"text in a number cell",
       sheet_with(R"(<sheetData><row><c><v>abc</v></c></row></sheetData>)"),
       "number cell holds 'abc'"},
      {"worksheet part missing", zip_parts([] {
         // The relationship to the part remains, so the sheet resolves to a target that the
         // package does not hold.
         auto m = one_sheet_parts(kOneCell);
         std::erase_if(m, [](const ZipMember& z) { return z.first == "xl/worksheets/sheet1.xml"; });
         return m;
       }()),
       "missing from the package"},
      {"relationship id empty on a sheet that is not very hidden",
       variant([](std::string& n, std::string& d) {
         // The same empty id as on the very hidden sheet above, but here the state does not excuse
         // it, so the missing relationship is an error.
         if (n == "xl/workbook.xml") d = replace_all(d, "r:id=\"rId1\"", "r:id=\"\"");
       }),
       "refers to relationship"},
      {"theme part cut inside its colour scheme",
       one_sheet_workbook(kOneCell, {{"xl/theme/theme1.xml", kThemeHead + "<a:dk1><a:sysClr"}}),
       "book.xlsx: xl/theme/theme1.xml: line 1:"},
      {"theme part with an entity declaration",
       one_sheet_workbook(kOneCell, {{"xl/theme/theme1.xml",
                                      "<!DOCTYPE a:theme [<!ENTITY e \"x\">]>" + kThemeHead +
                                          "</a:clrScheme></a:themeElements></a:theme>"}}),
       "book.xlsx: xl/theme/theme1.xml: line 1: document type declaration refused"},
      {"declared size beyond the limit", big_member, "limit of 2 GiB"},
      {"wrong CRC", with_sheet_entry_field(good, 16, "\x01\x02\x03\x04"), "corrupt zip data"},
      {"smaller declared size", with_sheet_entry_field(good, 24, std::string("\x05\0", 2)),
       "corrupt zip data"},
      {"damaged deflate data", with_damaged_sheet_data(good), "corrupt zip data"},
  };
  // From memory, and from a file, which is read as its members are.
  for (const auto& c : cases) {
    const TempFile file(c.bytes);
    for (const bool from_file : {false, true}) {
      const std::string name = from_file ? file.path().string() : "book.xlsx";
      try {
        if (from_file) {
          read_workbook(file.path());
        } else {
          read_workbook_from_memory(c.bytes, "book.xlsx");
        }
        // Reached only when the read threw nothing. An exception of another type than Error is not
        // caught here and fails the test.
        ADD_FAILURE() << c.name << ": no error";
      } catch (const Error& e) {
        std::string what = e.what();
        const std::string message = replace_all(c.message, "book.xlsx", name);
        EXPECT_NE(what.find(message), std::string::npos) << c.name << ": " << what;
        // Whatever went wrong, the message has to begin with the file it concerns.
        EXPECT_TRUE(what.starts_with(name + ": ")) << c.name << ": " << what;
      }
    }
  }
}

TEST(ReaderPackage, MissingFileNamesThePath) {
  try {
    read_workbook("no/such/book.xlsx");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no/such/book.xlsx"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace xlsx
