# add_gauge on Windows (cmake/Gauge.cmake hands over to _gauge_windows): the
# module as a DLL <Name>.gau exporting Linkage and ImportTable, carrying its
# bitmaps as bitmap resources under their ids and, for a deliverable, one
# version resource.
#
# The bitmaps are the ones the native module embeds: the native art tool
# <Name>_art (built in GAUGES_NATIVE_DIR, where the native build puts it in
# art/bin/) writes the BMP files and bitmaps.rc, their list as resources, into
# this build's art/<Name>/, and the module's resource script includes that list.

function(_gauge_windows name)
  cmake_parse_arguments(G "TEST_ONLY" "DESCRIPTION;VERSION" "SOURCES;ART;TESTS" ${ARGN})
  if(NOT G_TEST_ONLY AND (G_DESCRIPTION STREQUAL "" OR G_VERSION STREQUAL ""))
    message(FATAL_ERROR "add_gauge(${name}): DESCRIPTION and VERSION are needed for the module's version resource")
  endif()

  set(art_dir ${PROJECT_BINARY_DIR}/art/${name})
  set(tool ${GAUGES_NATIVE_DIR}/art/bin/${name}_art)
  set_property(GLOBAL APPEND PROPERTY GAUGE_NATIVE_TARGETS ${name}_art)
  set_property(GLOBAL APPEND PROPERTY GAUGE_NATIVE_PRODUCTS ${tool})
  add_custom_command(OUTPUT ${art_dir}/bitmaps.rc
                     COMMAND ${tool} ${art_dir}
                     DEPENDS ${tool} gauges_native_tools
                     COMMENT "Drawing the bitmaps of ${name} with the native art tool")

  # The resource script: the bitmaps, then the version resource.
  set(rc ${art_dir}/module.rc)
  set(script "// Generated: the resources of ${name}.gau.\n#include \"bitmaps.rc\"\n")
  if(NOT G_DESCRIPTION STREQUAL "" OR NOT G_VERSION STREQUAL "")
    foreach(var G_DESCRIPTION G_VERSION)
      string(REPLACE "\\" "\\\\" ${var} "${${var}}")
      string(REPLACE "\"" "\"\"" ${var} "${${var}}")
    endforeach()
    string(APPEND script "
1 VERSIONINFO
FILEVERSION 1,0,0,0
PRODUCTVERSION 1,0,0,0
FILEFLAGSMASK 0x3F
FILEFLAGS 0
FILEOS 0x40004
FILETYPE 2
FILESUBTYPE 0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904E4\"
    BEGIN
      VALUE \"CompanyName\", \"none\"
      VALUE \"FileDescription\", \"${G_DESCRIPTION}\"
      VALUE \"FileVersion\", \"${G_VERSION}\"
      VALUE \"InternalName\", \"${name}\"
      VALUE \"OriginalFilename\", \"${name}.gau\"
      VALUE \"ProductName\", \"FS2004 Gauge\"
      VALUE \"ProductVersion\", \"${G_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1252
  END
END
")
  endif()
  file(CONFIGURE OUTPUT ${rc} CONTENT "${script}" @ONLY)
  set_source_files_properties(${rc} PROPERTIES INCLUDE_DIRECTORIES ${art_dir} OBJECT_DEPENDS ${art_dir}/bitmaps.rc)
  set_source_files_properties(${art_dir}/bitmaps.rc PROPERTIES HEADER_FILE_ONLY ON)

  add_library(${name} MODULE ${G_SOURCES} ${rc} ${art_dir}/bitmaps.rc $<TARGET_OBJECTS:frame>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE winsvc)
  target_link_options(${name} PRIVATE -s)
  if(G_TEST_ONLY)
    set(out ${PROJECT_BINARY_DIR}/testgauges)
    set_property(GLOBAL APPEND PROPERTY GAUGE_TEST_MODULES ${name})
  else()
    set(out ${GAUGES_MODULE_DIR})
    set_property(GLOBAL APPEND PROPERTY GAUGE_MODULES ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY GAUGE_NATIVE_TARGETS ${name})
  set_property(TARGET ${name} PROPERTY GAUGE_DESCRIPTION "${G_DESCRIPTION}")
  set_property(TARGET ${name} PROPERTY GAUGE_VERSION "${G_VERSION}")
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".gau" LIBRARY_OUTPUT_DIRECTORY ${out})
  # The deliverables, into the folder of the same name in the simulator's
  # own folder: the 32-bit modules only (the 64-bit ones are for the
  # conformance run; the stand-in GaugeSound.dll is never installed).
  if(GAUGES_INSTALL AND NOT G_TEST_ONLY AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    install(TARGETS ${name} LIBRARY DESTINATION Gauges)
  endif()
endfunction()

# One step that brings the native targets up to date: the art tools, and the
# native modules, GaugeSound and panelhost that the checks compare with. The
# tools are named as by-products so that Ninja sees when one has changed and
# draws again.
function(_gauges_windows_native_tools)
  get_property(targets GLOBAL PROPERTY GAUGE_NATIVE_TARGETS)
  get_property(products GLOBAL PROPERTY GAUGE_NATIVE_PRODUCTS)
  list(APPEND targets panelhost GaugeSound)
  list(APPEND products ${GAUGES_NATIVE_DIR}/bin/panelhost)
  add_custom_target(gauges_native_tools
                    COMMAND ${CMAKE_COMMAND} --build ${GAUGES_NATIVE_DIR} --parallel ${GAUGES_NATIVE_JOBS}
                            --target ${targets}
                    BYPRODUCTS ${products}
                    COMMENT "Building the native art tools and reference in ${GAUGES_NATIVE_DIR}"
                    USES_TERMINAL VERBATIM)
endfunction()

set(GAUGES_NATIVE_JOBS 2 CACHE STRING "Parallel jobs of the native build the Windows build runs")
