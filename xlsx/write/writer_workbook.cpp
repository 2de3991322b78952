/*
 * Writes the parts that tie a workbook package together: the content type list, the two
 * relationship lists, the workbook part and the two property parts. The functions share no state,
 * yet their output must agree: part names are numbered from 1 in the content types and in the
 * relationships, and the relationship ids in the workbook part must match those in its
 * relationship list. Each public function emits one complete part, from the XML declaration to
 * finish(), so a writer should not carry another part's unfinished text.
 */
#include "xlsx/write/writer_workbook.h"

#include "xlsx/model/ooxml_names.h"

namespace xlsx {
namespace {

// PartName must be absolute inside the package, while the part constants carry no leading slash,
// so it is added here.
void override_part(XmlWriter& w, std::string_view part, std::string_view type) {
  w.open("Override");
  w.attr("PartName", "/" + std::string(part));
  w.attr("ContentType", type);
  w.end_empty();
}

void relationship(XmlWriter& w, const std::string& id, std::string_view type,
                  std::string_view target) {
  w.open("Relationship");
  w.attr("Id", id);
  w.attr("Type", type);
  w.attr("Target", target);
  w.end_empty();
}

}  // namespace

// The counts must equal the number of sheet and table parts really put into the package, since an
// Override is written for each number from 1 up to the count. Two sheets and one table give three
// numbered overrides; zero tables give none.
void write_content_types(XmlWriter& w, std::size_t sheets, int tables) {
  w.declaration();
  w.root("Types", ooxml::ns_content_types);
  w.close();
  w.open("Default");
  w.attr("Extension", "rels");
  w.attr("ContentType", ooxml::ct_relationships);
  w.end_empty();
  w.raw("<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
  override_part(w, ooxml::part_workbook, ooxml::ct_workbook);
  for (std::size_t i = 1; i <= sheets; ++i) {
    override_part(w, ooxml::worksheet_part(static_cast<int>(i)), ooxml::ct_worksheet);
  }
  for (int i = 1; i <= tables; ++i) {
    override_part(w, ooxml::table_part(static_cast<int>(i)), ooxml::ct_table);
  }
  override_part(w, ooxml::part_theme, ooxml::ct_theme);
  override_part(w, ooxml::part_styles, ooxml::ct_styles);
  override_part(w, ooxml::part_shared_strings, ooxml::ct_shared_strings);
  override_part(w, ooxml::part_core_properties, ooxml::ct_core_properties);
  override_part(w, ooxml::part_app_properties, ooxml::ct_extended_properties);
  w.raw("</Types>");
  w.finish();
}

// Targets here are relative to the package root, so the part names are used as they are, without
// in_workbook_folder.
void write_root_rels(XmlWriter& w) {
  w.declaration();
  w.root("Relationships", ooxml::ns_package_rels);
  w.close();
  relationship(w, "rId1", ooxml::rel_office_document, ooxml::part_workbook);
  relationship(w, "rId2", ooxml::rel_core_properties, ooxml::part_core_properties);
  relationship(w, "rId3", ooxml::rel_extended_properties, ooxml::part_app_properties);
  w.raw("</Relationships>");
  w.finish();
}

void write_workbook_part(XmlWriter& w, const Workbook& book) {
  w.declaration();
  w.root("workbook", ooxml::ns_main, ooxml::ns_rel_doc);
  w.close();
  w.raw(book.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>");
  w.raw("<bookViews><workbookView activeTab=\"0\"/></bookViews>");
  w.raw("<sheets>");
  // The position i drives both numbers: the sheet at index 0 gets sheetId 1 and rId1.
  // write_workbook_rels counts the same way, and a change in one without the other would make
  // sheets open the wrong part. A visible sheet gets no state attribute, because visible is the
  // default.
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const Worksheet& ws = book.sheet(i);
    w.open("sheet");
    w.attr("name", ws.title());
    w.attr("sheetId", i + 1);
    if (ws.state() == SheetState::hidden) w.attr("state", "hidden");
    if (ws.state() == SheetState::very_hidden) w.attr("state", "veryHidden");
    w.attr("r:id", "rId" + std::to_string(i + 1));
    w.end_empty();
  }
  w.raw("</sheets>");
  w.raw("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>");
  w.raw("</workbook>");
  w.finish();
}

// `sheets` must be the workbook's sheet count. The fixed parts are numbered after the sheets: with
// two sheets, styles is rId3, theme rId4 and shared strings rId5. Targets are made relative to the
// workbook's folder.
void write_workbook_rels(XmlWriter& w, std::size_t sheets) {
  w.declaration();
  w.root("Relationships", ooxml::ns_package_rels);
  w.close();
  for (std::size_t i = 1; i <= sheets; ++i) {
    relationship(w, "rId" + std::to_string(i), ooxml::rel_worksheet,
                 ooxml::in_workbook_folder(ooxml::worksheet_part(static_cast<int>(i))));
  }
  relationship(w, "rId" + std::to_string(sheets + 1), ooxml::rel_styles,
               ooxml::in_workbook_folder(ooxml::part_styles));
  relationship(w, "rId" + std::to_string(sheets + 2), ooxml::rel_theme,
               ooxml::in_workbook_folder(ooxml::part_theme));
  relationship(w, "rId" + std::to_string(sheets + 3), ooxml::rel_shared_strings,
               ooxml::in_workbook_folder(ooxml::part_shared_strings));
  w.raw("</Relationships>");
  w.finish();
}

void write_core_properties(XmlWriter& w, const std::string& creator, const std::string& now) {
  w.declaration();
  // open() is used in place of root() because this element is prefixed and needs no default
  // namespace.
  w.open("cp:coreProperties");
  w.attr("xmlns:cp", ooxml::ns_core_properties);
  w.attr("xmlns:dc", ooxml::ns_dc);
  w.attr("xmlns:dcterms", ooxml::ns_dcterms);
  w.attr("xmlns:dcmitype", ooxml::ns_dcmitype);
  w.attr("xmlns:xsi", ooxml::ns_xsi);
  w.close();
  if (!creator.empty()) w.text_element("dc:creator", creator);
  w.raw("<dcterms:created xsi:type=\"dcterms:W3CDTF\">");
  w.text(now);
  w.raw("</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">");
  w.text(now);
  w.raw("</dcterms:modified></cp:coreProperties>");
  w.finish();
}

// The sheet count appears twice, in HeadingPairs and as the size of the title vector, and both
// must match the number of vt:lpstr titles written by the loop.
void write_app_properties(XmlWriter& w, const Workbook& book) {
  w.declaration();
  w.root("Properties", ooxml::ns_extended_properties);
  w.attr("xmlns:vt", ooxml::ns_doc_props_vtypes);
  w.close();
  w.raw(
      "<Application>velmora</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>");
  w.raw("<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>");
  w.raw("Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>");
  w.raw(std::to_string(book.sheet_count()));
  w.raw("</vt:i4></vt:variant></vt:vector></HeadingPairs>");
  w.open("TitlesOfParts");
  w.close();
  w.open("vt:vector");
  w.attr("size", book.sheet_count());
  w.attr("baseType", "lpstr");
  w.close();
  for (std::size_t i = 0; i < book.sheet_count(); ++i)
    w.text_element("vt:lpstr", book.sheet(i).title());
  w.raw("</vt:vector></TitlesOfParts>");
  w.raw("</Properties>");
  w.finish();
}

}  // namespace xlsx
