# The fonts shipped in the asset folder: Noto Sans CJK SC Regular and Bold
# from the Debian package, cut down at build time to printable ASCII plus the
# characters that the application's sources contain. tools/collect_text_chars
# gathers those characters whenever a source file changes; the subset is
# remade only when the set of characters changed.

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

set(text_source_dirs
  ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/toolkit
  ${CMAKE_SOURCE_DIR}/tools/scene_view
  ${CMAKE_SOURCE_DIR}/tests/render
  ${CMAKE_SOURCE_DIR}/tests/toolkit_ui
  ${CMAKE_SOURCE_DIR}/tests/common_library)
set(text_globs "")
foreach(dir ${text_source_dirs})
  foreach(ext cpp cc h hpp json arb)
    list(APPEND text_globs ${dir}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${text_globs})

set(text_chars ${CMAKE_BINARY_DIR}/fonts/text_chars.txt)
set(collect_script ${CMAKE_SOURCE_DIR}/tools/collect_text_chars)
add_custom_command(
  OUTPUT ${text_chars}
  COMMAND ${PLOVREN_FONTTOOLS_PYTHON} ${collect_script} --output ${text_chars} ${text_source_dirs}
  DEPENDS ${collect_script} ${text_sources}
  COMMENT "Collecting the characters of the application's texts"
  VERBATIM)

set(PLOVREN_FONT_DIR ${PLOVREN_BIN_DIR}/data/plovren_assets/fonts)
set(font_outputs "")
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
  list(APPEND font_outputs ${out})
endforeach()

add_custom_target(plovren_fonts ALL DEPENDS ${font_outputs})
add_dependencies(plovren_engine plovren_fonts)
