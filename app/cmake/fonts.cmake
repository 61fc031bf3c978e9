# The fonts shipped in the asset folder: Noto Sans CJK SC Regular and Bold
# from the Debian package, cut down at build time to printable ASCII plus the
# characters of the texts drawn with them. The application's own texts are in
# app/ and in the toolkit it is written against; any other folder whose
# programs draw text with these fonts (a tool, a test folder) adds itself:
#
#   plovren_font_texts(<folder>...)
#
# and a program that needs the fonts built before it runs depends on the
# target plovren_fonts. tools/collect_text_chars gathers the characters of the
# registered folders on every build and rewrites its output only when the set
# of characters changed, so the subset is remade only then.

set(PLOVREN_NOTO_DIR /usr/share/fonts/opentype/noto)
foreach(face Regular Bold)
  if(NOT EXISTS ${PLOVREN_NOTO_DIR}/NotoSansCJK-${face}.ttc)
    message(FATAL_ERROR "${PLOVREN_NOTO_DIR}/NotoSansCJK-${face}.ttc is missing: run scripts/bootstrap")
  endif()
endforeach()

# The system Python carries the Debian fontTools; a user-installed python3
# earlier on PATH may not.
find_program(PLOVREN_FONTTOOLS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(PLOVREN_FONTTOOLS_PYTHON)
  execute_process(COMMAND ${PLOVREN_FONTTOOLS_PYTHON} -c "import fontTools.subset"
                  RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT PLOVREN_FONTTOOLS_PYTHON OR fonttools_missing)
  message(FATAL_ERROR "python3 with fontTools (python3-fonttools) not found: run scripts/bootstrap")
endif()

set(PLOVREN_FONT_DIR ${PLOVREN_BIN_DIR}/data/plovren_assets/fonts)
set(font_outputs "")
foreach(face Regular Bold)
  list(APPEND font_outputs ${PLOVREN_FONT_DIR}/NotoSansCJKsc-${face}.subset.otf)
endforeach()
add_custom_target(plovren_fonts ALL DEPENDS ${font_outputs})

# The folders are kept on the target, so that folders added after this one
# (tools, tests) reach the command line: it is made when the build is
# generated, once every folder has been read.
function(plovren_font_texts)
  foreach(folder ${ARGN})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(TARGET plovren_fonts APPEND PROPERTY PLOVREN_TEXT_FOLDERS ${folder})
  endforeach()
endfunction()

# Always run: the collector is quick, and it leaves its output untouched when
# the characters are the same, so what depends on it is not rebuilt.
set(text_chars ${CMAKE_BINARY_DIR}/fonts/text_chars.txt)
set(collect_script ${PROJECT_SOURCE_DIR}/tools/collect_text_chars)
add_custom_target(plovren_font_text_chars
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${PLOVREN_FONTTOOLS_PYTHON} ${collect_script} --output ${text_chars}
          "$<TARGET_PROPERTY:plovren_fonts,PLOVREN_TEXT_FOLDERS>"
  BYPRODUCTS ${text_chars}
  COMMENT "Collecting the characters of the texts drawn with the shipped fonts"
  COMMAND_EXPAND_LISTS
  VERBATIM)

foreach(face Regular Bold)
  set(out ${PLOVREN_FONT_DIR}/NotoSansCJKsc-${face}.subset.otf)
  # Face 2 of the collection is Simplified Chinese. Only what the rasteriser
  # reads is kept: no hinting, no layout features (text is laid out from the
  # advances alone), no vertical metrics. The timestamp is kept, so equal
  # inputs give byte-equal fonts.
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLOVREN_FONT_DIR}
    COMMAND ${PLOVREN_FONTTOOLS_PYTHON} -m fontTools.subset ${PLOVREN_NOTO_DIR}/NotoSansCJK-${face}.ttc
            --font-number=2 --text-file=${text_chars} --unicodes=U+0020-007E
            --layout-features= --drop-tables+=GSUB,GPOS,VORG,vhea,vmtx --no-hinting --desubroutinize
            --output-file=${out}
    DEPENDS ${text_chars} ${PLOVREN_NOTO_DIR}/NotoSansCJK-${face}.ttc
    COMMENT "Subsetting Noto Sans CJK SC ${face}"
    VERBATIM)
endforeach()
add_dependencies(plovren_fonts plovren_font_text_chars)

plovren_font_texts(${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/toolkit)
