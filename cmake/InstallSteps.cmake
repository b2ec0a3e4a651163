# What `cmake --install` (and cpack, which installs the same way) does around the install rules: it
# first builds what it installs, so that it works from any tree, whatever was built there; it rewrites
# install_manifest.txt after every file, so that an install that stops still lists what it put in
# place; and it records the folders it makes, which uninstall.cmake takes out again once empty.

# bivora_install_folders(FOLDER...): folders, relative to the prefix, that install rules put files in.
function(bivora_install_folders)
  set_property(GLOBAL APPEND PROPERTY BIVORA_INSTALL_FOLDERS ${ARGN})
endfunction()

# Called before the first install rule, so that its step runs first.
function(bivora_install_begin)
  install(CODE "include(\"${PROJECT_BINARY_DIR}/InstallBegin.cmake\")")
endfunction()

# Called after the last install rule, when every folder is known: TARGET... are built before installing.
function(bivora_install_end)
  get_property(BIVORA_INSTALL_FOLDERS GLOBAL PROPERTY BIVORA_INSTALL_FOLDERS)
  list(REMOVE_DUPLICATES BIVORA_INSTALL_FOLDERS)
  set(BIVORA_INSTALL_TARGETS ${ARGN})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/InstallBegin.cmake.in ${PROJECT_BINARY_DIR}/InstallBegin.cmake @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake.in ${PROJECT_BINARY_DIR}/uninstall.cmake @ONLY)
endfunction()
