# cmake -DSOURCE=... -DWASM_BUILD=... -DOUT=... -DEMCMAKE=... -DARTWORK=... -DFONT_PYTHON=... -P BuildWeb.cmake
#
# Debian's emscripten runs its optimiser under node with Debian's own node
# modules (acorn) on the module path.
set(ENV{NODE_PATH} "/usr/share/nodejs")
# IN_LIST in the folder's clean-up.
cmake_policy(VERSION 3.20)

if(NOT EXISTS ${WASM_BUILD}/build.ninja)
  execute_process(
    COMMAND ${EMCMAKE} cmake -S ${SOURCE} -B ${WASM_BUILD} -G Ninja -DCMAKE_BUILD_TYPE=Release
            -DMENUTRAVE_UI=OFF -DMENUTRAVE_TESTS=OFF -DMENUTRAVE_BENCH=OFF
    RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE ${WASM_BUILD}/build.ninja)
    message(FATAL_ERROR "configuring the WebAssembly build failed")
  endif()
endif()
execute_process(COMMAND cmake --build ${WASM_BUILD} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the WebAssembly build failed")
endif()

file(MAKE_DIRECTORY ${OUT} ${OUT}/icone ${OUT}/caratteri)
foreach(name menutrave.css menutrave.js worker.js core-api.js manifest.webmanifest combinazioni.js combinazioni.css)
  file(COPY_FILE ${SOURCE}/web/${name} ${OUT}/${name} ONLY_IF_DIFFERENT)
endforeach()
foreach(name menutrave-core.js menutrave-core.wasm)
  file(COPY_FILE ${WASM_BUILD}/src/web/${name} ${OUT}/${name} ONLY_IF_DIFFERENT)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                        ${ARTWORK} --pagina ${OUT} ${SOURCE}/web/index.html.in
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "drawing the page's pictures or writing its form failed")
endif()

# Liberation fonts (SIL Open Font License), served with their licence, cut
# down to what the page can show (its texts, once the form is written) and
# renamed as the licence asks of a modified font. Files of earlier builds
# go: the service worker lists whatever is in the folder.
set(fonts /usr/share/fonts/truetype/liberation2)
set(font_files menutrave-sans.woff2 menutrave-sans-bold.woff2 menutrave-serif-bold-italic.woff2 LICENZA.txt)
file(GLOB kept RELATIVE ${OUT}/caratteri ${OUT}/caratteri/*)
foreach(name ${kept})
  if(NOT name IN_LIST font_files)
    file(REMOVE ${OUT}/caratteri/${name})
  endif()
endforeach()
execute_process(
  COMMAND ${FONT_PYTHON} ${SOURCE}/scripts/subset_fonts.py ${OUT}/caratteri
          ${fonts}/LiberationSans-Regular.ttf=menutrave-sans ${fonts}/LiberationSans-Bold.ttf=menutrave-sans-bold
          ${fonts}/LiberationSerif-BoldItalic.ttf=menutrave-serif-bold-italic --
          ${OUT}/index.html ${OUT}/menutrave.js ${OUT}/core-api.js ${OUT}/menutrave.css
          ${OUT}/combinazioni.js ${OUT}/combinazioni.css
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cutting down the page's fonts failed")
endif()
file(COPY_FILE /usr/share/doc/fonts-liberation2/copyright ${OUT}/caratteri/LICENZA.txt ONLY_IF_DIFFERENT)

# The service worker, last: it lists every file of the page with its hash,
# and names its cache after them all.
set(worker service-worker.js)
file(GLOB_RECURSE page_files LIST_DIRECTORIES false RELATIVE ${OUT} ${OUT}/*)
list(REMOVE_ITEM page_files ${worker})
list(SORT page_files)
set(listed "")
set(all_hashes "")
foreach(name ${page_files})
  file(SHA256 ${OUT}/${name} hash)
  if(listed)
    string(APPEND listed ",\n")
  endif()
  string(APPEND listed "  \"${name}\": \"${hash}\"")
  string(APPEND all_hashes "${name} ${hash}\n")
endforeach()
string(SHA256 version "${all_hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/web/${worker}.in text)
# Markers spelled in parts: a script's quoted @name@ may stand for a variable.
set(at "@")
string(REPLACE "${at}files${at}" "{\n${listed}\n}" text "${text}")
string(REPLACE "${at}version${at}" "${version}" text "${text}")
file(WRITE ${OUT}/${worker}.new "${text}")
file(COPY_FILE ${OUT}/${worker}.new ${OUT}/${worker} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/${worker}.new)
