# The two documents every Debian package carries in /usr/share/doc/<package>: the copyright file
# in the machine-readable format, made from LICENSE, and changelog.Debian.gz.
find_program(VELMORA_GZIP gzip REQUIRED)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE velmora_license)
# In the copyright format a licence text is indented by one space and an empty line is " .".
string(REGEX REPLACE "\n+$" "" velmora_license "${velmora_license}")
string(REPLACE "\n\n" "\n.\n" velmora_license "${velmora_license}")
string(REPLACE "\n" "\n " velmora_license "${velmora_license}")
string(REGEX MATCH "Copyright \\(c\\) [^\n]*" velmora_holder "${velmora_license}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" velmora_holder "${velmora_holder}")
set(copyright_file ${CMAKE_CURRENT_BINARY_DIR}/copyright)
file(WRITE ${copyright_file}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velmora
Source: ${VELMORA_HOME_URL}

Files: *
Copyright: ${velmora_holder}
License: Expat
 ${velmora_license}
")

# One entry per release; the date is the release's, so the package builds the same every time.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
file(WRITE ${changelog}
"velmora (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: a run says on a terminal where its report went and how many rows
    are flagged; messages name the missing sheet, the offending target-column piece and the
    output folder's problem; the default report name never replaces a report; progress follows
    the work; the window explains its controls and its failures; the package ships its examples,
    this changelog and a copyright file.

 -- velmora developers <maintainers@velmora.example.org>  Thu, 17 Dec 2026 09:00:00 +0000
")
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${VELMORA_GZIP} -9nkf ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(velmora_debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${copyright_file} ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
