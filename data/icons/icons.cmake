# Build step of the icons, included by src/graphics/CMakeLists.txt: the
# project's encoder turns the committed pictures (data/icons/png) into the
# compiled-in icon formats. SH_ICON_SOURCES names the generated source that
# sh_graphics compiles; the header graphics/icon_data.h is made when CMake
# configures (it depends on the manifest alone), so that every library can
# include it before anything is built.

set(SH_ICON_DIR ${PROJECT_SOURCE_DIR}/data/icons)
set(SH_ICON_OUT ${PROJECT_BINARY_DIR}/src/graphics)
file(MAKE_DIRECTORY ${SH_ICON_OUT})

if(NOT SH_PYTHON3)
  find_program(SH_PYTHON3 NAMES python3 REQUIRED)
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${SH_ICON_DIR}/icons.tsv ${SH_ICON_DIR}/encode_icons.py)
execute_process(
  COMMAND ${SH_PYTHON3} ${SH_ICON_DIR}/encode_icons.py header
          ${SH_ICON_DIR}/icons.tsv ${SH_ICON_OUT}/icon_data.h
  RESULT_VARIABLE sh_icon_header_result)
if(NOT sh_icon_header_result EQUAL 0)
  message(FATAL_ERROR "data/icons/icons.tsv: the icon header cannot be made")
endif()

file(GLOB sh_icon_pngs CONFIGURE_DEPENDS ${SH_ICON_DIR}/png/*.png)
sh_add_generated(
  OUTPUT ${SH_ICON_OUT}/icon_data.cpp
  COMMAND ${SH_PYTHON3} ${SH_ICON_DIR}/encode_icons.py data
          ${SH_ICON_DIR}/icons.tsv ${SH_ICON_DIR}/png ${SH_ICON_OUT}/icon_data.cpp
  DEPENDS ${SH_ICON_DIR}/encode_icons.py ${SH_ICON_DIR}/icons.tsv ${sh_icon_pngs}
  COMMENT "Encoding the icons")

set(SH_ICON_SOURCES ${SH_ICON_OUT}/icon_data.cpp)
