# add_gauge(<Name> SOURCES <files> ART <art.cpp> [TESTS <files>]
#           [DESCRIPTION <text>] [VERSION <x.y>] [TEST_ONLY])
#
# One gauge module: <Name>.gau built from its sources and the frame, carrying
# the bitmaps that its art.cpp draws. The art tool <Name>_art writes the
# bitmaps at build time; the module embeds them in the section that the host
# reads resources from. TEST_ONLY modules land in testgauges/ instead. The
# Windows builds make the same module a DLL with resources (GaugeWindows.cmake).
set(GAUGE_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/exports.map)

function(add_gauge name)
  if(WIN32)
    _gauge_windows(${name} ${ARGN})  # cmake/GaugeWindows.cmake
    return()
  endif()
  cmake_parse_arguments(G "TEST_ONLY" "DESCRIPTION;VERSION" "SOURCES;ART;TESTS" ${ARGN})
  set(art_dir ${PROJECT_BINARY_DIR}/art/${name})
  set(blob ${art_dir}/bitmaps.bin)

  add_executable(${name}_art ${G_ART})
  target_link_libraries(${name}_art PRIVATE art_tool)
  set_target_properties(${name}_art PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/art/bin)
  add_custom_command(OUTPUT ${blob}
                     COMMAND ${name}_art ${art_dir}
                     DEPENDS ${name}_art
                     COMMENT "Drawing the bitmaps of ${name}")

  set(embed ${art_dir}/embed.cpp)
  file(CONFIGURE OUTPUT ${embed} CONTENT
       "// Generated: the module's bitmaps, in a section the host reads from the file.\n__asm__(\".pushsection .gauge_bitmaps,\\\"\\\",@progbits\\n.incbin \\\"${blob}\\\"\\n.popsection\\n\");\n")
  set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${blob})

  add_library(${name} MODULE ${G_SOURCES} ${embed} $<TARGET_OBJECTS:frame>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE winsvc)
  target_compile_options(${name} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_options(${name} PRIVATE -Wl,--version-script=${GAUGE_EXPORTS_MAP} -Wl,--no-undefined)
  if(G_TEST_ONLY)
    set(out ${PROJECT_BINARY_DIR}/testgauges)
  else()
    set(out ${GAUGES_MODULE_DIR})
    set_property(GLOBAL APPEND PROPERTY GAUGE_MODULES ${name})
  endif()
  # The version resource's texts, for the Windows build.
  set_property(TARGET ${name} PROPERTY GAUGE_DESCRIPTION "${G_DESCRIPTION}")
  set_property(TARGET ${name} PROPERTY GAUGE_VERSION "${G_VERSION}")
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".gau" LIBRARY_OUTPUT_DIRECTORY ${out}
                        BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib"
                        LINK_DEPENDS ${GAUGE_EXPORTS_MAP})
  if(GAUGES_INSTALL AND NOT G_TEST_ONLY)
    install(TARGETS ${name} LIBRARY DESTINATION gauges)
  endif()

  if(G_TESTS AND GAUGES_TESTS)
    add_executable(${name}_tests ${G_TESTS})
    target_link_libraries(${name}_tests PRIVATE gauge_harness)
    gauges_test_program(${name}_tests)
    add_dependencies(${name}_tests ${name})
    gauges_add_tests(${name}_tests)
  endif()
endfunction()
