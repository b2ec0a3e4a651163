# Run by cpack after the packages are made (CPACK_POST_BUILD_SCRIPTS). CMake 3.25 writes the debug
# symbols package's md5sums with absolute paths from the build machine, and the package has no
# /usr/share/doc entry; both make lintian fail it. Rebuilt here with relative paths and the doc folder
# pointing at the program's own, as Debian's generated -dbgsym packages have it.
# The packages are still in cpack's working folder here; cpack copies them out afterwards.
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "-dbgsym_[^/]*\\.ddeb$")
foreach(package ${CPACK_PACKAGE_FILES})
  set(tree "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/dbgsym-rebuild")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/md5sums" sums)
  string(REGEX REPLACE "  /[^\n]*-dbgsym/" "  " sums "${sums}")
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym" SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group -b "${tree}" "${package}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
