# Precompiled headers for the heavy third-party headers: Qt Widgets, GStreamer and GoogleTest make up
# most of each translation unit's compile time. GCC's debug information from a precompiled header depends on
# the build folder's path (two folders gave different location lists, so different build IDs and packages), so
# the program's own code is precompiled only in trees that build the tests, which make no package anyone ships;
# the run tree and the package builds go without (31 s against 34 s on 6 cores, for 138 s of CPU against 95, but
# the test command builds the program's code in three trees on two cores).
set(BIVORA_PCH_QT <QApplication> <QWidget> <QPainter> <QImage> <QString> <QTimer>)
set(BIVORA_PCH_GST <gst/gst.h> <gst/video/video.h>)
set(BIVORA_PCH_GTEST <gtest/gtest.h>)
set(BIVORA_PCH_STD <functional> <memory> <optional> <string> <vector>)

# bivora_precompile(target QT GST GTEST): the sets that the target's sources include. The first target of a kind
# (test code or the program's, which compile with different flags) that names a list of sets makes the header;
# later ones naming the same list reuse it (each header costs 10 to 12 s of CPU).
function(bivora_precompile target)
  set(kind program)
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
    set(kind tests)
  endif()
  string(JOIN _ key bivora_pch ${kind} ${ARGN})
  get_property(maker GLOBAL PROPERTY ${key})
  if(maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
    return()
  endif()
  set_property(GLOBAL PROPERTY ${key} ${target})
  set(headers ${BIVORA_PCH_STD})
  foreach(set ${ARGN})
    list(APPEND headers ${BIVORA_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The program's own targets: precompiled only in the trees that build the tests or the fuzzers.
function(bivora_precompile_program target)
  if(BIVORA_TESTS OR BIVORA_FUZZ)
    bivora_precompile(${target} ${ARGN})
  endif()
endfunction()
