# The application icon as PNGs in the hicolor theme, drawn by the program that draws
# resources/icon.ico, so the two never drift apart.
set(icon_theme ${CMAKE_CURRENT_BINARY_DIR}/hicolor)
set(icon_pngs)
foreach(size 16 32 48 256)
  list(APPEND icon_pngs ${icon_theme}/${size}x${size}/apps/velmora.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_pngs}
  COMMAND velmora_make_icon --png ${icon_theme}
  DEPENDS velmora_make_icon
  COMMENT "Drawing the application icons"
  VERBATIM)
add_custom_target(velmora_icons ALL DEPENDS ${icon_pngs})
install(DIRECTORY ${icon_theme}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
