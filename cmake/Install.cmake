# The installed tree: both programs in bin/, the shipped data the build
# lays out beside them in share/kitchenshelf/ (found from the executables,
# so any prefix works), and a Debian package of it all.

install(TARGETS kitchenshelf recipebinder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Only what the build made: a copy run from the build folder leaves
# settings, output and the style sheet preview there too.
install(DIRECTORY
          ${KS_PROGRAM_DIR}/data
          ${KS_PROGRAM_DIR}/style
          ${KS_PROGRAM_DIR}/front
          ${KS_PROGRAM_DIR}/picture
          ${KS_PROGRAM_DIR}/packages
          ${KS_PROGRAM_DIR}/help
        DESTINATION ${KS_INSTALL_DATADIR}
        PATTERN "temp.css" EXCLUDE
        PATTERN "*-journal" EXCLUDE
        PATTERN "*-wal" EXCLUDE
        PATTERN "*-shm" EXCLUDE)
install(FILES ${KS_PROGRAM_DIR}/Merlin.acs DESTINATION ${KS_INSTALL_DATADIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kitchenshelf)
set(CPACK_PACKAGE_VENDOR "KitchenShelf")
set(CPACK_PACKAGE_CONTACT "KitchenShelf developers <kitchenshelf@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese home-style recipe library with a recipe package editor")
set(CPACK_PACKAGE_DESCRIPTION
    "A recipe library for Chinese-speaking home cooks (Vuvu美食菜谱): browse, search,\nplan today's table and shopping list, read recipes aloud, and import recipe\npackages made with the package editor recipebinder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# dpkg-shlibdeps finds the libraries the programs link (Qt, litehtml, ...).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the linker cannot see: Qt's plugins and helper processes, the
# Chinese fonts and the symbol font of the kitchen timers' "⏱", the
# Mandarin voice, Qt's own Chinese texts and the PostgreSQL driver of a
# library shared through a server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-noto-cjk, fonts-symbola, espeak-ng-data")
include(CPack)
