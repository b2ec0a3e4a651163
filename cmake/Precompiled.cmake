# Precompiled headers for the heavy third-party headers: Qt Widgets, GStreamer and GoogleTest make up
# most of each translation unit's compile time. Only the tests and benchmarks use them: GCC's debug
# information from a precompiled header depends on the build folder's path (two folders gave different
# location lists, so different build IDs and packages), and the program's own tree builds about as
# fast without them (31 s against 34 s on 6 cores, for 138 s of CPU against 95).
set(BIVORA_PCH_QT <QApplication> <QWidget> <QPainter> <QImage> <QString> <QTimer>)
set(BIVORA_PCH_GST <gst/gst.h> <gst/video/video.h>)
set(BIVORA_PCH_GTEST <gtest/gtest.h>)
set(BIVORA_PCH_STD <functional> <memory> <optional> <string> <vector>)

# bivora_precompile(target QT GST GTEST): the sets that the target's sources include.
function(bivora_precompile target)
  set(headers ${BIVORA_PCH_STD})
  foreach(set ${ARGN})
    list(APPEND headers ${BIVORA_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
