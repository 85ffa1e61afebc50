# The release package of the 32-bit build: one ZIP, made by
#   cpack --config build/win32/CPackConfig.cmake     (scripts/package builds first)
# holding, under fs_gauges-<version>-win32/:
#   Gauges/<Name>.gau                 the deliverables, into the simulator's own Gauges folder
#   Aircraft/<Name>/panel/panel.cfg   the example panels, as the simulator's panel folder holds them
#   Catalogue/                        the gauge catalogue (README.md, gauges.txt, pictures)
#   INSTALL.txt, VERSION.txt
# The catalogue is made here by the native build's panelhost from its modules,
# the same sources as the deliverables. The ZIP's entries are in name order,
# each with the commit's time (packaging/same_bytes.cmake), so that the same
# commit gives the same bytes.
set(package_dir ${PROJECT_BINARY_DIR}/package)
set(catalogue_dir ${package_dir}/Catalogue)

# The example panels for the simulator's folders: each panel.cfg with Windows
# line ends and a first comment saying where it goes; its bitmaps beside it.
file(GLOB panel_files ${PROJECT_SOURCE_DIR}/panels/*/panel.cfg)
foreach(cfg IN LISTS panel_files)
  get_filename_component(folder ${cfg} DIRECTORY)
  get_filename_component(aircraft ${folder} NAME)
  file(READ ${cfg} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(text "// The ${aircraft}'s example panel. It goes in the aircraft's panel folder, as\n// <simulator>\\Aircraft\\<aircraft>\\panel\\panel.cfg (with the .bmp files beside it);\n// the gauges it names go in <simulator>\\Gauges (see INSTALL.txt).\n${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${package_dir}/Aircraft/${aircraft}/panel/panel.cfg "${text}")
  file(GLOB bitmaps ${folder}/*.bmp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cfg} ${bitmaps})
  install(FILES ${package_dir}/Aircraft/${aircraft}/panel/panel.cfg ${bitmaps} DESTINATION Aircraft/${aircraft}/panel)
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/panels)

# The catalogue and INSTALL.txt (its instructions, then the catalogue's
# plain-text summary of what each gauge needs), made again at every build.
set(native_host ${GAUGES_NATIVE_DIR}/bin/panelhost)
add_custom_target(package_files ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${catalogue_dir}
  COMMAND ${native_host} catalogue --gauges ${GAUGES_NATIVE_DIR}/gauges
          --table ${PROJECT_SOURCE_DIR}/panels/catalogue.json -o ${catalogue_dir}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt.in -DVERSION=${PROJECT_VERSION}
          -DNEEDS=${catalogue_dir}/gauges.txt -DOUT=${package_dir}/INSTALL.txt
          -P ${PROJECT_SOURCE_DIR}/packaging/install_text.cmake
  DEPENDS gauges_native_tools
  COMMENT "Making the gauge catalogue and INSTALL.txt of the release package"
  VERBATIM)
file(WRITE ${package_dir}/VERSION.txt "fs_gauges ${PROJECT_VERSION}\r\n")
install(DIRECTORY ${catalogue_dir}/ DESTINATION Catalogue)
install(FILES ${package_dir}/INSTALL.txt ${package_dir}/VERSION.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME fs_gauges)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME fs_gauges-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_GAUGES_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_program(GAUGES_PACKAGE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GAUGES_PACKAGE_PYTHON)
  message(FATAL_ERROR "/usr/bin/python3 is missing: run scripts/setup")
endif()
set(CPACK_GAUGES_PYTHON ${GAUGES_PACKAGE_PYTHON})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/same_bytes.cmake)
include(CPack)
