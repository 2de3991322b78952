/*
 * Builds a two-sheet .xlsx package from hand-written XML strings and packs it with libzip. Every
 * part is first made in memory, then zip_members compresses them all into the archive. Cell values
 * depend only on the row key and the changed flag, so a row keeps its content when its row number
 * differs between the sheets, and the same row count gives the same XML each time. Cells name
 * shared strings and styles by position, so the order of entries in shared_strings_xml and
 * styles_xml must agree with the base constants and the style numbers in write_row. A separate
 * function sums the inflated sizes of parts in an existing archive.
 */
#include "bench/foreign_workbook.h"

#include <zip.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace bench {
namespace {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

constexpr std::array<std::string_view, 12> kPlaces = {"東京都", "大阪府", "名古屋市",   "福岡市",
                                                      "札幌市", "横浜市", "神戸市",     "京都市",
                                                      "仙台市", "広島市", "さいたま市", "千葉市"};
constexpr std::array<std::string_view, 10> kWards = {"品川区", "中央区", "北区",   "港区", "西区",
                                                     "東区",   "南区",   "青葉区", "中区", "緑区"};
constexpr std::array<std::string_view, 16> kGoods = {
    "ボールペン",     "ノート", "ファイル",     "封筒",     "付箋",     "ホチキス",
    "クリップ",       "はさみ", "定規",         "消しゴム", "マーカー", "電卓",
    "プリンター用紙", "トナー", "シュレッダー", "名刺"};
constexpr std::array<std::string_view, 8> kColours = {"黒", "赤", "青", "緑",
                                                      "白", "黄", "灰", "茶"};
// Each surname has exactly two characters, which the phonetic range in shared_strings_xml relies
// on, and shares its index with its reading in kReadings.
constexpr std::array<std::string_view, 12> kSurnames = {
    "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤", "吉田", "山田"};
constexpr std::array<std::string_view, 12> kReadings = {
    "サトウ",   "スズキ",   "タカハシ", "タナカ", "イトウ", "ワタナベ",
    "ヤマモト", "ナカムラ", "コバヤシ", "カトウ", "ヨシダ", "ヤマダ"};
constexpr std::array<std::string_view, 8> kGiven = {"太郎", "花子", "一郎", "美咲",
                                                    "健太", "陽子", "翔",   "由美"};
constexpr std::array<std::string_view, 5> kStatus = {"出荷済", "未出荷", " 保留 ", "返品",
                                                     "キャンセル"};
constexpr std::array<std::string_view, 6> kMemo = {"至急対応のこと", "請求書送付済み",
                                                   "担当者へ確認中", "納期回答待ち",
                                                   "特記事項なし",   "値引き交渉あり"};

// Shared-string table: products (colour and good), statuses, people with readings, codes and
// departments, in that order.
constexpr int kProducts = static_cast<int>(kColours.size() * kGoods.size());
// Each base is the sum of the group sizes before it: products fill 0 to 127, statuses start at
// 128, people at 133, codes at 229 and departments at 529, 569 strings in all. A new group or a
// reordering must be made here and in shared_strings_xml together, or cells point at the wrong
// text.
constexpr int kStatusBase = kProducts;
constexpr int kPeopleBase = kStatusBase + static_cast<int>(kStatus.size());
constexpr int kPeople = static_cast<int>(kSurnames.size() * kGiven.size());
constexpr int kCodeBase = kPeopleBase + kPeople;
constexpr int kCodes = 300;
constexpr int kDepartmentBase = kCodeBase + kCodes;
constexpr int kDepartments = 40;
constexpr int kSharedStrings = kDepartmentBase + kDepartments;

void append_int(std::string& out, long long v) {
  // The longest long long takes 20 characters with its sign, so 24 bytes hold it and the
  // terminator.
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%lld", v);
  out.append(buf, static_cast<std::size_t>(n));
}

// Hundredths as another producer stores them: the shortest decimal, "12.5" rather than "12.50".
void append_hundredths(std::string& out, long long cents) {
  // The sign is written by hand because the whole part alone would lose it: -50 divides to 0 but
  // must become "-0.5".
  if (cents < 0) {
    out += '-';
    cents = -cents;
  }
  append_int(out, cents / 100);
  const int frac = static_cast<int>(cents % 100);
  if (frac == 0) return;
  out += '.';
  // The tens digit is written even when it is zero, the last digit only when it is not: 1205 gives
  // "12.05", 1250 gives "12.5" and 1200 has already returned as "12".
  out += static_cast<char>('0' + frac / 10);
  if (frac % 10 != 0) out += static_cast<char>('0' + frac % 10);
}

// Appends the groups in the order of the base constants. Inside a group the outer loop is the high
// part of the index, so a product is colour * 16 + good and a person is surname * 8 + given name.
std::string shared_strings_xml() {
  std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  "\r\n<sst xmlns=\"";
  x += kMain;
  x += "\" count=\"";
  // The count of references to the table, not of its entries: five shared cells a row over two
  // sheets of 100 000 rows.
  append_int(x, 1000000);
  x += "\" uniqueCount=\"";
  append_int(x, kSharedStrings);
  x += "\">";
  for (std::string_view colour : kColours) {
    for (std::string_view good : kGoods) {
      // A rich-text run for the colour, as an office suite keeps a formatted word.
      x += "<si><r><rPr><b/><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"游ゴシック\"/>"
           "<family val=\"3\"/><charset val=\"128\"/><scheme val=\"minor\"/></rPr><t>";
      x += colour;
      x += "</t></r><r><rPr><sz val=\"11\"/><rFont val=\"游ゴシック\"/><family val=\"3\"/>"
           "</rPr><t xml:space=\"preserve\">の";
      x += good;
      x += "</t></r></si>";
    }
  }
  for (std::string_view s : kStatus) {
    // A reader may strip outer spaces from a text that is not marked to preserve them. Testing the
    // first character is enough for this list, where the one padded status has a space at both
    // ends.
    x += s.front() == ' ' ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    x += s;
    x += "</t></si>";
  }
  for (std::size_t s = 0; s < kSurnames.size(); ++s) {
    for (std::string_view given : kGiven) {
      x += "<si><t>";
      x += kSurnames[s];
      x += "　";  // an ideographic space between surname and given name
      x += given;
      // The reading covers characters 0 to 2, the surname. It sits in a text element of its own
      // inside the same entry, so a reader has to keep it apart from the cell's value. Font 1 is
      // the small second font of styles_xml.
      x += "</t><rPh sb=\"0\" eb=\"2\"><t>";
      x += kReadings[s];
      x += "</t></rPh><phoneticPr fontId=\"1\"/></si>";
    }
  }
  for (int c = 0; c < kCodes; ++c) {
    char buf[32];
    // The 300 codes are all different, since 7 * 299 = 2093 stays below the modulus; c = 12 gives
    // "CAT-0084".
    std::snprintf(buf, sizeof buf, "CAT-%04d", c * 7 % 10000);
    x += "<si><t>";
    x += buf;
    x += "</t></si>";
  }
  for (int d = 0; d < kDepartments; ++d) {
    x += "<si><t>第";
    append_int(x, d + 1);
    // The ampersand is stored as an entity, so a reader must decode it to get the real text.
    x += "営業部&amp;";
    x += kPlaces[static_cast<std::size_t>(d) % kPlaces.size()];
    x += "支店</t></si>";
  }
  return x + "</sst>";
}

// Cell styles: 0 general, 1 built-in date (14), 2 built-in "#,##0.00" (4), 3 a custom date-time.
std::string styles_xml() {
  std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  "\r\n<styleSheet xmlns=\"";
  x += kMain;
  // Cells select a format by its position in cellXfs, so new entries belong at the end and the
  // count attributes must follow. The raw string keeps the backslash that escapes the space in the
  // custom format code.
  x += R"("><numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy/mm/dd\ hh:mm"/></numFmts>)"
       R"(<fonts count="2"><font><sz val="11"/><color theme="1"/><name val="游ゴシック"/>)"
       R"(<family val="2"/><charset val="128"/><scheme val="minor"/></font>)"
       R"(<font><sz val="6"/><name val="游ゴシック"/><family val="3"/><charset val="128"/>)"
       R"(<scheme val="minor"/></font></fonts>)"
       R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
       R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
       R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
       R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0">)"
       R"(<alignment vertical="center"/></xf></cellStyleXfs>)"
       R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0">)"
       R"(<alignment vertical="center"/></xf>)"
       R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">)"
       R"(<alignment vertical="center"/></xf>)"
       R"(<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">)"
       R"(<alignment vertical="center"/></xf>)"
       R"(<xf numFmtId="176" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">)"
       R"(<alignment vertical="center"/></xf></cellXfs>)"
       R"(<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>)"
       R"(</styleSheet>)";
  return x;
}

// Appends rows and cells to a string owned by the caller, which must outlive the writer. Cells go
// between begin_row and end_row, in ascending column order, because open takes the row part of
// each reference from the last begin_row.
class SheetWriter {
 public:
  explicit SheetWriter(std::string& out) : x_(out) {}

  void begin_row(int r) {
    row_ = std::to_string(r);
    x_ += "<row r=\"";
    x_ += row_;
    x_ += "\" spans=\"1:20\" x14ac:dyDescent=\"0.4\">";
  }
  void end_row() { x_ += "</row>"; }

  void number(int c, int style, long long v) {
    open(c, style, nullptr);
    x_ += "<v>";
    append_int(x_, v);
    x_ += "</v></c>";
  }
  void hundredths(int c, int style, long long cents) {
    open(c, style, nullptr);
    x_ += "<v>";
    append_hundredths(x_, cents);
    x_ += "</v></c>";
  }
  // The stored value is a position in the shared-string table; type "s" tells a reader to look it
  // up rather than take it as a number.
  void shared(int c, int index) {
    open(c, 0, "s");
    x_ += "<v>";
    append_int(x_, index);
    x_ += "</v></c>";
  }
  // The text must not be empty, as its first character is examined, and it goes in unescaped, so
  // it must hold no markup characters such as '&' or '<'.
  void inline_text(int c, std::string_view text) {
    open(c, 0, "inlineStr");
    x_ += text.front() == ' ' ? "<is><t xml:space=\"preserve\">" : "<is><t>";
    x_ += text;
    x_ += "</t></is></c>";
  }

 private:
  void open(int c, int style, const char* type) {
    x_ += "<c r=\"";
    // One letter is enough only for columns 1 to 26; column 20 becomes 'T'.
    x_ += static_cast<char>('A' + c - 1);
    x_ += row_;
    x_ += '"';
    // Style 0 is the default, so the attribute is left out; a null type likewise leaves a plain
    // number.
    if (style != 0) {
      x_ += " s=\"";
      append_int(x_, style);
      x_ += '"';
    }
    if (type != nullptr) {
      x_ += " t=\"";
      x_ += type;
      x_ += '"';
    }
    x_ += '>';
  }

  std::string& x_;
  std::string row_;
};

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& words, long long k) {
  // The remainder is taken before the cast, so any non-negative k is valid; a negative one would
  // turn into a huge index.
  return words[static_cast<std::size_t>(k % static_cast<long long>(N))];
}

// One row's cells for a key; `changed` alters a few values as a later version of the row would.
void write_row(SheetWriter& w, int r, long long key, bool changed) {
  w.begin_row(r);
  w.number(1, 0, 100000 + key);
  // A changed row differs from the kept one in three cells: this one, column 4 and column 16. Key
  // 150 gives string 26 when kept and 29 when changed, 5578.5 against 5580 in column 4, and 1465.5
  // against 1465.51 in column 16.
  w.shared(2, static_cast<int>((key * 7 + (changed ? 3 : 0)) % kProducts));
  std::string address(pick(kPlaces, key));
  // The ward moves on only after all 12 places have been used, which gives 120 place and ward
  // pairs before one repeats.
  address += pick(kWards, key / 12);
  address += "東五反田";
  address += std::to_string(1 + key % 9) + "-" + std::to_string(1 + key % 31) + "-" +
             std::to_string(1 + key % 17) + " 第" + std::to_string(1 + key % 5) + "ビル" +
             std::to_string(1 + key % 8) + "階";
  w.inline_text(3, address);
  w.hundredths(4, 2, (key * 3719 + (changed ? 150 : 0)) % 10000000);
  // A day number that style 1 shows as a date.
  w.number(5, 1, 43831 + key % 2000);
  w.number(6, 0, key * 13 % 1000);
  w.shared(7, kStatusBase + static_cast<int>(key % static_cast<long long>(kStatus.size())));
  // A day number with a quarter-day fraction, in hundredths: key 150 gives 4400000 + 15000 + 50,
  // written as 44150.5, which is noon of that day.
  w.hundredths(8, 3, 4400000 + key % 90000 * 100 + key % 4 * 25);
  w.hundredths(9, 2, key * 371 % 1000000 / 10);
  w.shared(10, kPeopleBase + static_cast<int>(key * 5 % kPeople));
  std::string memo(pick(kMemo, key / 3));
  // The leading space makes inline_text mark every seventh memo as preserved.
  if (key % 7 == 0) memo.insert(0, " ");
  memo += "（";
  memo += pick(kGoods, key);
  memo += "）担当：";
  memo += pick(kSurnames, key / 7);
  memo += "様";
  w.inline_text(11, memo);
  w.number(12, 0, key % 3 == 0 ? -(key * 17 % 50000) : key * 17 % 50000);
  // Runs from -200 to 799.99, so part of the column takes the negative path of append_hundredths:
  // key 1 gives -187.63.
  w.hundredths(13, 0, key * 1237 % 100000 - 20000);
  w.shared(14, kCodeBase + static_cast<int>(key % kCodes));
  w.number(15, 0, key * 101 % 1000003);
  w.hundredths(16, 2, (key * 977 + (changed ? 1 : 0)) % 5000000);
  // Fifty neighbouring keys share a department, unlike the other shared columns, which change from
  // row to row.
  w.shared(17, kDepartmentBase + static_cast<int>(key / 50 % kDepartments));
  w.number(18, 1, 44197 + key % 1500);
  w.inline_text(19, "確認メモ（済）note " + std::to_string(key % 1000));
  w.hundredths(20, 0, key * 53 % 200000);
  w.end_row();
}

// Writes keys 1 to `rows` in order. The left sheet holds each of them unchanged; the right one
// applies the edits, so the two sheets can be compared row by row with a known set of differences.
std::string sheet_xml(int rows, bool right) {
  std::string x;
  // Room for about 1000 bytes a row up front, which saves repeated copying of a string that grows
  // to many megabytes.
  x.reserve(static_cast<std::size_t>(rows) * 1000 + 4096);
  x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      "\r\n<worksheet xmlns=\"";
  x += kMain;
  x += "\" xmlns:r=\"";
  x += kRel;
  x += R"(" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
       R"(mc:Ignorable="x14ac xr xr2 xr3" )"
       R"(xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" )"
       R"(xmlns:xr="http://schemas.microsoft.com/office/spreadsheetml/2014/revision" )"
       R"(xr:uid="{00000000-0001-0000-0000-000000000000}">)";
  x += "<dimension ref=\"A1:T";
  // An upper limit used for both sheets, since at most one key in 50 adds a row.
  x += std::to_string(rows + rows / 50);
  x += "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
       "<sheetFormatPr defaultRowHeight=\"18.75\" x14ac:dyDescent=\"0.4\"/>"
       "<cols><col min=\"1\" max=\"1\" width=\"10.625\" customWidth=\"1\"/>"
       "<col min=\"3\" max=\"3\" width=\"30.5\" customWidth=\"1\"/></cols><sheetData>";
  SheetWriter w(x);
  int r = 0;
  for (long long key = 1; key <= rows; ++key) {
    // The edits rotate over the multiples of 50: key 50 gets a row inserted before it, key 100 is
    // deleted, key 150 is changed, and key 200 starts again.
    const int kind = key % 50 == 0 ? static_cast<int>(key / 50 % 3) : -1;
    if (right && kind == 2) continue;                              // deleted
    // The new row's key lies above `rows`, so it equals no key of the left sheet. From here the
    // right sheet runs one row ahead until the next deletion, which does not advance r, brings it
    // level again.
    if (right && kind == 1) write_row(w, ++r, rows + key, false);  // inserted before it
    write_row(w, ++r, key, right && kind == 0);                    // changed or kept
  }
  x += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
       "header=\"0.3\" footer=\"0.3\"/></worksheet>";
  return x;
}

// The sheet names "L" and "R" are tied to their parts through rId1 and rId2, which workbook_rels
// resolves.
std::string workbook_xml() {
  std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  "\r\n<workbook xmlns=\"";
  x += kMain;
  x += "\" xmlns:r=\"";
  x += kRel;
  x += R"("><workbookPr defaultThemeVersion="166925"/><bookViews><workbookView xWindow="0" )"
       R"(yWindow="0" windowWidth="28800" windowHeight="12300"/></bookViews><sheets>)"
       R"(<sheet name="L" sheetId="1" r:id="rId1"/><sheet name="R" sheetId="2" r:id="rId2"/>)"
       R"(</sheets><calcPr calcId="191029"/></workbook>)";
  return x;
}

// The relationships are deliberately out of numeric order in the text, so a reader must match them
// by id and not by position. Targets are relative to the xl folder.
std::string workbook_rels() {
  const std::string rel(kRel);
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\r\n<Relationships "
         R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId3" Type=")" +
         rel + R"(/styles" Target="styles.xml"/><Relationship Id="rId2" Type=")" + rel +
         R"(/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId1" Type=")" + rel +
         R"(/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId4" Type=")" + rel +
         R"(/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
}

// The part names here must match the member names in write_foreign_workbook; the default for "xml"
// is generic, so each spreadsheet part needs its own override.
constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(</Types>)";

constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Replaces any file at `path`. Throws std::runtime_error when the archive cannot be created,
// filled or written, and releases the archive first in the latter two cases.
void zip_members(const std::filesystem::path& path,
                 const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, data] : members) {
    // libzip neither copies nor frees this buffer (last argument 0) and reads it only in
    // zip_close, so `members` must stay alive and unmodified until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index =
        source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // The archive owns the source only after a successful add, so on failure it is freed here;
    // freeing a null source does nothing.
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name + " to " + path.string());
    }
    // A fast level keeps the benchmark's set-up short; readers inflate any level alike.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  // Compression and writing happen here, so a full disk shows up at this point. A failed close
  // leaves the archive open, hence the discard.
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

// Holds all parts in memory at once, both sheets included, until the archive is written. Errors
// from zip_members pass through to the caller.
ForeignWorkbook write_foreign_workbook(const std::filesystem::path& path, int rows) {
  ForeignWorkbook book{path, {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}, 0};
  std::vector<std::pair<std::string, std::string>> members;
  members.emplace_back("[Content_Types].xml", std::string(kContentTypes));
  members.emplace_back("_rels/.rels", std::string(kPackageRels));
  members.emplace_back("xl/workbook.xml", workbook_xml());
  members.emplace_back("xl/_rels/workbook.xml.rels", workbook_rels());
  members.emplace_back("xl/styles.xml", styles_xml());
  members.emplace_back("xl/sharedStrings.xml", shared_strings_xml());
  members.emplace_back(book.sheet_parts[0], sheet_xml(rows, false));
  members.emplace_back(book.sheet_parts[1], sheet_xml(rows, true));
  // Positions 6 and 7 are the two sheets, so a part added before them would shift these indices.
  // The sum is the XML size before compression.
  book.sheet_xml_bytes = members[6].second.size() + members[7].second.size();
  zip_members(path, members);
  return book;
}

// Adds up the sizes recorded in the archive's directory without inflating anything. An empty list
// gives 0; an archive that cannot be opened or a part that is absent throws.
std::size_t inflated_size(const std::filesystem::path& path,
                          const std::vector<std::string>& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  std::size_t total = 0;
  for (const std::string& part : parts) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, part.c_str(), 0, &st) != 0) {
      zip_discard(archive);
      throw std::runtime_error(path.string() + " has no " + part);
    }
    total += static_cast<std::size_t>(st.size);
  }
  // Nothing was modified, so the archive is dropped without a write.
  zip_discard(archive);
  return total;
}

}  // namespace bench
