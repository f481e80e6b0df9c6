# The Debian package, through the standard `package` target (CPack's DEB generator):
# dependencies computed from the binaries, the helper's capability set by the
# post-install script, nothing system-wide changed.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^${VORLANE_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VORLANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VORLANE_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for Vorlane RS-232 to Ethernet boards")
set(CPACK_PACKAGE_DESCRIPTION [=[
Vorlane boards are small gateways that carry an RS-232 serial port onto a
TCP/IP network. This desktop tool finds the boards on the local network,
shows and writes their network, serial-port and option settings, sends new
firmware to a board and pings an address. It keeps a journal of every change
it sends, with each board's configuration from before as a backup to restore,
in a local SQLite file and, for a team, in a PostgreSQL server.

The package also carries a simulated board for training and demonstrations
without hardware, and a small helper that holds the cap_net_raw capability
so that users other than root can ping boards while the tool itself holds
no capability.]=])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kalvor Automação Industrial <packages@kalvor.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found in the binaries: the SVG artwork's image plugin, Qt's
# own texts (dialog buttons, the command line's parser) in Brazilian Portuguese, and Qt SQL's
# SQLite driver, which keeps the journal of changes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, libqt6sql6-sqlite")
# setcap, for the helper's capability; metric-compatible Arial and Courier New; Qt SQL's
# PostgreSQL driver, for a team's shared journal (VORLANE_TEAM_JOURNAL).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcap2-bin, fonts-liberation, libqt6sql6-psql")
execute_process(COMMAND ${VORLANE_DPKG} --print-architecture OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_DEBIAN_FILE_NAME
    ${VORLANE_PACKAGE_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
set(VORLANE_DEB_FILE ${PROJECT_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VORLANE_INSTALLED_PING_HELPER
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/vorlane/vorlane-ping-helper)
configure_file(${PROJECT_SOURCE_DIR}/packaging/postinst.in
    ${PROJECT_BINARY_DIR}/packaging/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
