# `cpack -G DEB` makes a Debian package of the installed program with its binary stripped, and, when
# the build type makes debug information, one of its debug symbols beside it
# (bivoramediaplayer-dbgsym_*.ddeb, installed to /usr/lib/debug, where gdb finds them by the binary's
# build ID). A build without -g (Release, MinSizeRel) has only symbol tables to ship, and a package of
# those is no debug package (lintian: debug-file-with-no-debug-symbols), so none is made.
set(CPACK_PACKAGE_NAME bivoramediaplayer)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Bivora")
set(CPACK_PACKAGE_CONTACT "Bivora developers <dev@bivora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description.txt")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://bivora.example/player")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(compile_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ")
if(compile_flags MATCHES " -g" AND NOT compile_flags MATCHES " -g0 ")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebugSymbolsPackage.cmake")
else()
  # Without a debug package cpack leaves the binaries as built; stripped here as with one.
  set(CPACK_STRIP_FILES ON)
endif()
# Plug-ins, Qt's translations and the subtitles' font are loaded at run time, so no library dependency names them.
set(loaded_at_run_time
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-x gstreamer1.0-gl "gstreamer1.0-pulseaudio | gstreamer1.0-alsa" qt6-translations-l10n
  fonts-dejavu-core)
list(JOIN loaded_at_run_time ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-ugly")
include(CPack)
