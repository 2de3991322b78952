# velmora(1), made from the program's own --help, so it lists every option the program has; the
# sections --help cannot give (exit status, run log, files, ...) come from velmora.h2m.
find_program(VELMORA_HELP2MAN help2man REQUIRED)
find_program(VELMORA_GZIP gzip REQUIRED)

set(man_page ${CMAKE_CURRENT_BINARY_DIR}/velmora.1)
# The version is the project's, which the program reports too; help2man then needs only --help.
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${VELMORA_HELP2MAN} --no-info --version-string=${PROJECT_VERSION}
          --include=${CMAKE_CURRENT_SOURCE_DIR}/velmora.h2m --output=${man_page}
          $<TARGET_FILE:velmora>
  # Debian installs manual pages compressed, without a time stamp in the gzip header.
  COMMAND ${VELMORA_GZIP} -9nf ${man_page}
  DEPENDS velmora ${CMAKE_CURRENT_SOURCE_DIR}/velmora.h2m
  COMMENT "Writing the manual page velmora.1"
  VERBATIM)
add_custom_target(velmora_man_page ALL DEPENDS ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
