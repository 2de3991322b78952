# `make package`: velmora_<version>-1_<arch>.deb in the build folder, with its run-time
# dependencies worked out by dpkg-shlibdeps from the installed program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "velmora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${VELMORA_HOME_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compare two worksheets of a workbook and write a review report")
# The long description as Debian shows it: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
velmora compares two worksheets of one .xlsx workbook row by row and writes
the outcome as a new .xlsx review report: a summary sheet, a sign-off form
whose formulas count the differing rows and check that two checkers annotated
each of them, and a detail sheet with the left row, the right row and a merged
view in which every differing cell holds both values and is highlighted.
It has a command line and a small Qt window.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "velmora developers <maintainers@velmora.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so dpkg-shlibdeps cannot see them: the window's platform plugins, and
# a font for its Japanese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

include(CPack)
