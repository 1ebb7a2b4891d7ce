# The web page: the core built again with emscripten in its own tree, the
# page's files, and the pictures and the page's form (from the core's tables)
# written by the desktop's artwork program, put together as static files in
# MENUTRAVE_WEB_DIR.
find_program(MENUTRAVE_EMCMAKE emcmake)
if(NOT MENUTRAVE_EMCMAKE)
  message(STATUS "emcmake not found: the web page is not built (scripts/install-deps.sh installs emscripten)")
  return()
endif()
if(NOT MENUTRAVE_UI)
  message(STATUS "MENUTRAVE_UI is off: the web page needs the artwork code and is not built")
  return()
endif()

# The system's Python, where Debian's font tools are (not one of a user's
# own environment).
find_program(MENUTRAVE_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(MENUTRAVE_FONT_PYTHON)
  execute_process(COMMAND ${MENUTRAVE_FONT_PYTHON} -c "import fontTools.subset, brotli"
                  RESULT_VARIABLE no_font_tools OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT MENUTRAVE_FONT_PYTHON OR no_font_tools)
  message(STATUS "python3-fonttools or python3-brotli missing: the web page is not built (scripts/install-deps.sh installs them)")
  return()
endif()

set(MENUTRAVE_WEB_DIR ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "Where the web page is put together")

# The report's fonts in the order of the core's faces, for the page to embed.
list(JOIN MENUTRAVE_REPORT_FONTS "," report_fonts)
add_custom_target(menutrave_web ALL
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE=${PROJECT_SOURCE_DIR}
          -DWASM_BUILD=${CMAKE_BINARY_DIR}/wasm
          -DOUT=${MENUTRAVE_WEB_DIR}
          -DEMCMAKE=${MENUTRAVE_EMCMAKE}
          -DARTWORK=$<TARGET_FILE:menutrave-artwork>
          -DFONT_PYTHON=${MENUTRAVE_FONT_PYTHON}
          -DREPORT_FONT_DIR=${MENUTRAVE_REPORT_FONT_DIR}
          "-DREPORT_FONTS=${report_fonts}"
          -P ${PROJECT_SOURCE_DIR}/cmake/BuildWeb.cmake
  DEPENDS menutrave-artwork
  COMMENT "Building the web page in ${MENUTRAVE_WEB_DIR}"
  USES_TERMINAL)
