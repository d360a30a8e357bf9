# What an installation holds: both programs in bin/, the image helper in libexec/opalene/, the
# bundle in share/opalene/ (where the programs look beside themselves), the icon theme, the
# desktop entry and the AppStream metainfo; and a Debian package of the same through CPack
# (`cpack -G DEB` in a build folder).
include(GNUInstallDirs)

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME opalene)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Photo effects editor")
set(CPACK_PACKAGE_DESCRIPTION "Opens one photo and gives it an artistic look from a catalogue of effects with live thumbnails.")
set(CPACK_PACKAGE_CONTACT "Opalene <dev@opalene.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries' packages are found by dpkg-shlibdeps from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
