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

# The three faces: made from Debian's font packages by build_faces.py (see
# README.md), then compiled in by the assembler.
set(SH_FACES ${SH_FONT_OUT}/faces/MyriadPro_Bold_CVcoding.ttf
             ${SH_FONT_OUT}/faces/MyriadPro_Regular_CVcoding.ttf
             ${SH_FONT_OUT}/faces/ARIALUNI.ttf)
# The Debian faces it reads and fontTools' version also decide the result.
sh_add_generated(
  OUTPUT ${SH_FACES}
  COMMAND ${SH_PYTHON3} ${SH_FONT_DIR}/build_faces.py ${SH_FONT_OUT}/faces
  DEPENDS ${SH_FONT_DIR}/build_faces.py ${SH_FONT_DIR}/codings.py ${SH_FONT_DIR}/codings.tsv
  INPUTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
         /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
         /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
         /usr/share/fonts/truetype/nanum/NanumGothic.ttf
  MODULES fontTools
  COMMENT "Making the embedded font faces")
add_custom_command(
  OUTPUT ${SH_FONT_OUT}/g_fontdata.cpp
  COMMAND ${SH_PYTHON3} ${SH_FONT_DIR}/gen_fontdata.py ${SH_FONT_OUT}/g_fontdata.cpp ${SH_FACES}
  DEPENDS ${SH_FONT_DIR}/gen_fontdata.py ${SH_FACES}
  VERBATIM)
# The object holds the faces' bytes: rebuild it whenever a face changes.
set_source_files_properties(${SH_FONT_OUT}/g_fontdata.cpp PROPERTIES OBJECT_DEPENDS "${SH_FACES}")

list(APPEND SH_FONT_SOURCES ${SH_FONT_OUT}/g_fontdata.cpp)
