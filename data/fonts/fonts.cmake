# Build steps of the text assets, included by src/graphics/CMakeLists.txt:
# the table of the two 8-bit codings and the three embedded font faces.
# SH_FONT_SOURCES names the generated sources that sh_graphics compiles.

set(SH_FONT_DIR ${PROJECT_SOURCE_DIR}/data/fonts)
set(SH_FONT_OUT ${PROJECT_BINARY_DIR}/src/graphics)
file(MAKE_DIRECTORY ${SH_FONT_OUT})

# fontTools comes from the Debian package, so prefer the system's python3.
find_program(SH_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SH_PYTHON3)
  find_program(SH_PYTHON3 NAMES python3 REQUIRED)
endif()

add_custom_command(
  OUTPUT ${SH_FONT_OUT}/u_unicode_table.cpp
  COMMAND ${SH_PYTHON3} ${SH_FONT_DIR}/gen_unicode_table.py ${SH_FONT_OUT}/u_unicode_table.cpp
  DEPENDS ${SH_FONT_DIR}/gen_unicode_table.py ${SH_FONT_DIR}/codings.py ${SH_FONT_DIR}/codings.tsv
  COMMENT "Generating the 8-bit coding table"
  VERBATIM)

set(SH_FONT_SOURCES ${SH_FONT_OUT}/u_unicode_table.cpp)
