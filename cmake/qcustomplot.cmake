# QCustomPlot, the viewer's plotting library, as the target
# QCustomPlotQt6::QCustomPlotQt6: Debian's build (libqcustomplot-dev), or
# where there is none (Windows) its source, built here as a static library
# from NOLVAR_QCUSTOMPLOT_SOURCE (the folder of qcustomplot.cpp). Found at
# the top so that every folder sees the same targets.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets PrintSupport)
if(NOLVAR_QCUSTOMPLOT_SOURCE)
  add_library(qcustomplot STATIC ${NOLVAR_QCUSTOMPLOT_SOURCE}/qcustomplot.cpp)
  target_include_directories(qcustomplot SYSTEM PUBLIC ${NOLVAR_QCUSTOMPLOT_SOURCE})
  target_compile_options(qcustomplot PRIVATE -w)  # not ours to warn about
  set_target_properties(qcustomplot PROPERTIES AUTOMOC ON)
  target_link_libraries(qcustomplot PUBLIC Qt6::Widgets Qt6::PrintSupport)
  add_library(QCustomPlotQt6::QCustomPlotQt6 ALIAS qcustomplot)
else()
  find_package(QCustomPlotQt6 REQUIRED)
endif()
