# What `cmake --install` puts where (GNUInstallDirs): the programs, the ping helper in
# libexec, the desktop entry, its icon and AppStream metainfo, the manual pages and the
# licence. The Debian package (cmake/Package.cmake) is made from these rules.
include(GNUInstallDirs)

set(VORLANE_APP_ID example.kalvor.VorlaneConfig)
set(VORLANE_PACKAGE_NAME vorlane-config)
set(VORLANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VORLANE_PACKAGE_NAME})

# Relocations read-only and resolved at start-up, above all for the helper that holds a
# capability.
set(installed vorlane-config vorlane vorlane-board-sim vorlane-ping-helper)
set_property(TARGET ${installed} APPEND PROPERTY LINK_OPTIONS LINKER:-z,relro,-z,now)

install(TARGETS vorlane-config vorlane vorlane-board-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tool finds it there from its own bin folder (src/core/ping/PingHelper.cpp).
install(TARGETS vorlane-ping-helper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vorlane)
# The window finds vorlane there too, for the team journal's sync (src/core/app/WindowJournal.cpp):
# a relative link to the one in bin.
file(RELATIVE_PATH cliFromLibexec ${CMAKE_INSTALL_FULL_LIBEXECDIR}/vorlane
    ${CMAKE_INSTALL_FULL_BINDIR}/vorlane)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/libexec)
file(CREATE_LINK ${cliFromLibexec} ${PROJECT_BINARY_DIR}/packaging/libexec/vorlane SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/libexec/vorlane
    DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vorlane)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/${VORLANE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${VORLANE_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/${VORLANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/copyright DESTINATION ${VORLANE_DOC_DIR})

# Manual pages and the changelog go compressed the way Debian wants them: gzip -9n, so the
# archive carries neither the file's name nor its time.
set(man_pages docs/man/vorlane-config.1 docs/man/vorlane.1 docs/man/vorlane-board-sim.1
    docs/man/vorlane-ping-helper.8)
set(compressed)
function(vorlane_install_gzipped source name destination)
    set(output ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
        DEPENDS ${source} VERBATIM)
    install(FILES ${output} DESTINATION ${destination})
    set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()
foreach(page IN LISTS man_pages)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE "^.*\\.([1-8])$" "\\1" section ${name})
    vorlane_install_gzipped(${PROJECT_SOURCE_DIR}/${page} ${name}
        ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
vorlane_install_gzipped(${packaging}/changelog changelog ${VORLANE_DOC_DIR})
add_custom_target(vorlane-install-files ALL DEPENDS ${compressed})
