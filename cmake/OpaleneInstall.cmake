# What an installation holds: both programs in bin/, the image helper in libexec/opalene/, the
# bundle in share/opalene/ (where the programs look beside themselves), the icon theme, the
# desktop entry, the AppStream metainfo, the manual pages and the package's documents; and a
# Debian package of the same through CPack (`cpack -G DEB` in a build folder).
include(GNUInstallDirs)

# The release this tree makes, dated in the forms the metainfo, the package's changelog and the
# manual pages each take.
set(OPALENE_RELEASE_DATE 2026-12-01)
set(OPALENE_RELEASE_MONTH "December 2026")
set(OPALENE_RELEASE_CHANGELOG_DATE "Tue, 01 Dec 2026 00:00:00 +0000")

# AppStream takes a screenshot by web address only, so the metainfo names the picture under the
# homepage, a folder per version, and the build draws that picture with the screen sheet into
# share/screenshots/<version>/, the tree published beside the release. The package does not
# carry it: software centres fetch it from the address. Built by default where no sanitizer runs
# (the sanitizer builds' own test draws every state); `--target screenshot` anywhere.
set(OPALENE_SCREENSHOT_PATH screenshots/${PROJECT_VERSION}/editor.png)
set(OPALENE_SCREENSHOT_URL https://opalene.example/${OPALENE_SCREENSHOT_PATH})
set(OPALENE_SCREENSHOT ${CMAKE_BINARY_DIR}/share/${OPALENE_SCREENSHOT_PATH})
set(OPALENE_SCREENSHOT_STATE editor_window_look_previewed)
add_custom_command(OUTPUT ${OPALENE_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
    ${CMAKE_COMMAND} -DUISHEET=$<TARGET_FILE:opalene_uisheet> -DOUT=${CMAKE_BINARY_DIR}/screenshot
      -DSTATE=${OPALENE_SCREENSHOT_STATE} -DSHOT=${OPALENE_SCREENSHOT} -P ${CMAKE_SOURCE_DIR}/cmake/RunUiSheet.cmake
  DEPENDS opalene_uisheet artwork ${CMAKE_SOURCE_DIR}/cmake/RunUiSheet.cmake
  COMMENT "Drawing the metainfo's screenshot")
if(OPALENE_SANITIZE OR OPALENE_SANITIZE_THREAD)
  add_custom_target(screenshot DEPENDS ${OPALENE_SCREENSHOT})
else()
  add_custom_target(screenshot ALL DEPENDS ${OPALENE_SCREENSHOT})
endif()

# The desktop entry's file name, the Wayland app id and the metainfo's id are this one name.
set(OPALENE_APP_ID example.opalene.Opalene)
set(OPALENE_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/share/applications/${OPALENE_APP_ID}.desktop)
set(OPALENE_METAINFO ${CMAKE_BINARY_DIR}/share/metainfo/${OPALENE_APP_ID}.metainfo.xml)

# The entry's MIME types come from the image layer's readable types at build time.
add_executable(opalene_desktop_entry ${CMAKE_SOURCE_DIR}/resources/desktop/DesktopEntry.cpp)
target_link_libraries(opalene_desktop_entry PRIVATE opalene_imageio Qt6::Core)
add_custom_command(OUTPUT ${OPALENE_DESKTOP_ENTRY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/applications
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:opalene_desktop_entry>
    ${CMAKE_SOURCE_DIR}/resources/desktop/opalene.desktop.in ${OPALENE_DESKTOP_ENTRY}
  DEPENDS opalene_desktop_entry ${CMAKE_SOURCE_DIR}/resources/desktop/opalene.desktop.in
  COMMENT "Writing the desktop entry")
add_custom_target(desktop_entry ALL DEPENDS ${OPALENE_DESKTOP_ENTRY})
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/opalene.metainfo.xml.in ${OPALENE_METAINFO} @ONLY)

foreach(program opalene opalene-photos-host)
  if(TARGET ${program})
    target_compile_definitions(${program} PRIVATE OPALENE_APP_ID="${OPALENE_APP_ID}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The image helper is started by the programs, never by a user: libexec/opalene, where they look
# for it after their own folder (platform/imageio/HelperProgram.h).
install(TARGETS opalene-image-helper RUNTIME DESTINATION libexec/opalene)
# So is the batch's worker, found the same way; it finds the bundle from there too.
install(TARGETS opalene-batch-worker RUNTIME DESTINATION libexec/opalene)
install(DIRECTORY ${OPALENE_BUNDLE_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR})
install(DIRECTORY ${OPALENE_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${OPALENE_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${OPALENE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the package's changelog, compressed as Debian keeps them: at the highest level
# and without a time stamp, so the same tree makes the same bytes.
find_program(OPALENE_GZIP gzip REQUIRED)
set(OPALENE_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/share/doc/opalene)
configure_file(${CMAKE_SOURCE_DIR}/resources/package/changelog.in ${OPALENE_PACKAGE_DOCS}/changelog @ONLY)
set(compressed ${OPALENE_PACKAGE_DOCS}/changelog.gz)
add_custom_command(OUTPUT ${OPALENE_PACKAGE_DOCS}/changelog.gz
  COMMAND ${OPALENE_GZIP} -9nkf ${OPALENE_PACKAGE_DOCS}/changelog
  DEPENDS ${OPALENE_PACKAGE_DOCS}/changelog
  COMMENT "Compressing the changelog")
foreach(page opalene opalene-photos-host)
  set(source ${CMAKE_BINARY_DIR}/share/man/man1/${page}.1)
  configure_file(${CMAKE_SOURCE_DIR}/resources/package/${page}.1.in ${source} @ONLY)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND ${OPALENE_GZIP} -9nkf ${source}
    DEPENDS ${source}
    COMMENT "Compressing the manual page of ${page}")
  list(APPEND compressed ${source}.gz)
  install(FILES ${source}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${compressed})
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright ${OPALENE_PACKAGE_DOCS}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/opalene)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME opalene)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Photo effects editor")
# Lines of the control file's description stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Opens one photo and gives it an artistic look from a catalogue of effects
with live thumbnails: sketches, halftones, blurs, colour treatments, textures
and vintage looks. Effects can be tuned, painted on through a mask and stacked
with full undo; the photo is saved with its metadata.")
set(CPACK_PACKAGE_CONTACT "Opalene <dev@opalene.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Sharing by e-mail and opening in the desktop's applications go through xdg-email and xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# The interface names Helvetica; its metric twin Nimbus Sans comes with the URW fonts, so every
# text of the program resolves to that one face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-urw-base35)
# The shared libraries' packages are found by dpkg-shlibdeps from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
