# `cpack -G DEB` makes a Debian package of the installed program with its binary stripped, and one of
# its debug symbols beside it (bivoramediaplayer-dbgsym_*.ddeb, installed to /usr/lib/debug, where gdb
# finds them by the binary's build ID).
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
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebugSymbolsPackage.cmake")
# Plug-ins, Qt's translations and the subtitles' font are loaded at run time, so no library dependency names them.
set(loaded_at_run_time
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-x gstreamer1.0-gl "gstreamer1.0-pulseaudio | gstreamer1.0-alsa" qt6-translations-l10n
  fonts-dejavu-core)
list(JOIN loaded_at_run_time ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-ugly")
include(CPack)
