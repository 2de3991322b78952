/*
 * Gathers the fixed strings that tie a SpreadsheetML package together, so that reading and writing
 * agree on them letter by letter. A package is followed from the root relationships to the
 * workbook part, and from the workbook's relationships to sheets, styles, strings and theme;
 * content types say what each part holds. The numbered paths are built as new strings, while
 * in_workbook_folder returns a view into its argument, so a built path must outlive that view. It
 * cuts three characters without looking at them, so pass it only paths under xl/: xl/styles.xml
 * becomes styles.xml.
 */
#pragma once

#include <string>
#include <string_view>

// Names that both the reader and the writer use: namespaces, relationship types, content types
// and part paths of SpreadsheetML packages.
namespace xlsx::ooxml {

// Transitional namespaces (what the writer writes).
inline constexpr std::string_view ns_main =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Namespace of the r:id attributes by which a part's XML points at its relationships. The
// relationship types under officeDocument further down begin with this same text.
inline constexpr std::string_view ns_rel_doc =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Namespace of the elements inside the .rels parts themselves, not of the r:id attributes that
// refer to them.
inline constexpr std::string_view ns_package_rels =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view ns_content_types =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view ns_drawing_main =
    "http://schemas.openxmlformats.org/drawingml/2006/main";

inline constexpr std::string_view ns_core_properties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view ns_dc = "http://purl.org/dc/elements/1.1/";
// Core properties keep their created and modified times in this namespace.
inline constexpr std::string_view ns_dcterms = "http://purl.org/dc/terms/";
inline constexpr std::string_view ns_dcmitype = "http://purl.org/dc/dcmitype/";
// Needed for the xsi:type attribute that marks those times as W3CDTF values.
inline constexpr std::string_view ns_xsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view ns_extended_properties =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
// Typed values in the extended properties, such as vectors of part titles, use this namespace.
inline constexpr std::string_view ns_doc_props_vtypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

// Strict namespaces (ISO/IEC 29500 Strict), read as their transitional twins.
inline constexpr std::string_view ns_main_strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// The strict forms differ in host and path and carry no year, so they have to be matched as whole
// strings.
inline constexpr std::string_view ns_rel_doc_strict =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view ns_drawing_main_strict =
    "http://purl.oclc.org/ooxml/drawingml/main";

// Relationship types (the part after ".../relationships/" is the same in both flavours).
inline constexpr std::string_view rel_office_document =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view rel_worksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view rel_styles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view rel_shared_strings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view rel_theme =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::string_view rel_table =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
// Web links are stored as relationships with an external target, so no part of the package stands
// behind this type.
inline constexpr std::string_view rel_hyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// This one sits under package/ with an extra metadata/ step, unlike its neighbours under
// officeDocument/, so it cannot be built from their common prefix.
inline constexpr std::string_view rel_core_properties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view rel_extended_properties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";

// Content types.
inline constexpr std::string_view ct_workbook =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr std::string_view ct_worksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr std::string_view ct_styles =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr std::string_view ct_shared_strings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr std::string_view ct_theme =
    "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view ct_table =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
inline constexpr std::string_view ct_core_properties =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view ct_extended_properties =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
// Content type of the .rels parts, usually declared once for the extension and not for each part.
inline constexpr std::string_view ct_relationships =
    "application/vnd.openxmlformats-package.relationships+xml";

// Part paths: fixed ones, and those the writer numbers from 1. Targets inside the workbook's
// relationships are the same paths relative to "xl/".
inline constexpr std::string_view part_content_types = "[Content_Types].xml";
// The entry point of a package: it belongs to the package as a whole, so no part name stands
// before .rels.
inline constexpr std::string_view part_root_rels = "_rels/.rels";
inline constexpr std::string_view part_core_properties = "docProps/core.xml";
inline constexpr std::string_view part_app_properties = "docProps/app.xml";
inline constexpr std::string_view part_workbook = "xl/workbook.xml";
// Workbook part of the binary flavour, whose content is records and not XML.
inline constexpr std::string_view part_workbook_binary = "xl/workbook.bin";
// A part's relationships lie in a _rels folder beside it, under its full name plus .rels.
inline constexpr std::string_view part_workbook_rels = "xl/_rels/workbook.xml.rels";
inline constexpr std::string_view part_styles = "xl/styles.xml";
inline constexpr std::string_view part_shared_strings = "xl/sharedStrings.xml";
inline constexpr std::string_view part_theme = "xl/theme/theme1.xml";

// worksheet_part(1) gives xl/worksheets/sheet1.xml. The number is used as given, with no range
// check.
inline std::string worksheet_part(int n) {
  return "xl/worksheets/sheet" + std::to_string(n) + ".xml";
}
// Must follow worksheet_part in folder and name, or the sheet's hyperlinks and tables lose their
// targets.
inline std::string worksheet_rels_part(int n) {
  return "xl/worksheets/_rels/sheet" + std::to_string(n) + ".xml.rels";
}
// The path holds no sheet number, so tables on different sheets need different values of n.
inline std::string table_part(int n) { return "xl/tables/table" + std::to_string(n) + ".xml"; }

// The part path without its leading "xl/", as the workbook's relationships name it.
inline std::string_view in_workbook_folder(std::string_view part) { return part.substr(3); }

}  // namespace xlsx::ooxml
