# The files every Debian package carries besides the program: the manual page, the changelog and the
# copyright file. Manual page and changelog are installed compressed with gzip -9n (no name, no time
# stamp), as Debian policy wants.

find_program(VELUMI_GZIP gzip REQUIRED)
set(_debian_out ${CMAKE_CURRENT_BINARY_DIR}/debian)
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velumi-desktop)

add_custom_command(OUTPUT ${_debian_out}/velumi-desktop.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_debian_out}
    COMMAND ${VELUMI_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/velumi-desktop.1 > ${_debian_out}/velumi-desktop.1.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/velumi-desktop.1
    COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${_debian_out}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_debian_out}
    COMMAND ${VELUMI_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog > ${_debian_out}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
    COMMENT "Compressing the changelog")
add_custom_target(velumi_debian_files ALL
    DEPENDS ${_debian_out}/velumi-desktop.1.gz ${_debian_out}/changelog.gz)

install(FILES ${_debian_out}/velumi-desktop.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_debian_out}/changelog.gz debian/copyright DESTINATION ${_doc_dir})

# CPack's own defaults that lintian objects to: group-writable folders, no md5sums.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
