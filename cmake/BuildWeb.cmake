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

# The report's PDF library (npm, from the committed lockfile), its writer and
# its fonts, in relazione/: the worker fetches them at the first report.
set(npm_dir ${WASM_BUILD}/../web-npm)
file(MAKE_DIRECTORY ${npm_dir})
file(SHA256 ${SOURCE}/web/package-lock.json lock_hash)
set(npm_mark ${npm_dir}/node_modules/.menutrave-lock)
set(installed_hash "")
if(EXISTS ${npm_mark})
  file(READ ${npm_mark} installed_hash)
endif()
if(NOT installed_hash STREQUAL lock_hash)
  file(COPY_FILE ${SOURCE}/web/package.json ${npm_dir}/package.json)
  file(COPY_FILE ${SOURCE}/web/package-lock.json ${npm_dir}/package-lock.json)
  execute_process(COMMAND npm ci --no-audit --no-fund --loglevel=error WORKING_DIRECTORY ${npm_dir}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "installing the report's PDF library (npm ci) failed")
  endif()
  file(WRITE ${npm_mark} "${lock_hash}")
endif()
set(report_out ${OUT}/relazione)
file(MAKE_DIRECTORY ${report_out} ${report_out}/licenze)
set(modules ${npm_dir}/node_modules)
file(COPY_FILE ${modules}/pdf-lib/dist/pdf-lib.min.js ${report_out}/pdf-lib.min.js ONLY_IF_DIFFERENT)
file(COPY_FILE ${modules}/@pdf-lib/fontkit/dist/fontkit.umd.min.js ${report_out}/fontkit.umd.min.js
     ONLY_IF_DIFFERENT)
file(COPY_FILE ${SOURCE}/web/relazione.js ${report_out}/relazione.js ONLY_IF_DIFFERENT)
# Every package's licence: the two bundles carry the others' code.
file(GLOB licences RELATIVE ${modules} ${modules}/*/LICENSE* ${modules}/@pdf-lib/*/LICENSE*)
foreach(licence ${licences})
  get_filename_component(package ${licence} DIRECTORY)
  string(REPLACE "/" "-" package "${package}")
  file(COPY_FILE ${modules}/${licence} ${report_out}/licenze/${package}.txt ONLY_IF_DIFFERENT)
endforeach()
# fontkit ships no licence file: its package.json names its licence (MIT).
file(COPY_FILE ${modules}/@pdf-lib/fontkit/package.json ${report_out}/licenze/@pdf-lib-fontkit.package.json
     ONLY_IF_DIFFERENT)
string(REPLACE "," ";" report_fonts "${REPORT_FONTS}")
set(font_list "")
foreach(name ${report_fonts})
  file(COPY_FILE ${REPORT_FONT_DIR}/${name} ${report_out}/${name} ONLY_IF_DIFFERENT)
  if(font_list)
    string(APPEND font_list ", ")
  endif()
  string(APPEND font_list "\"${name}\"")
endforeach()
file(COPY_FILE /usr/share/doc/fonts-dejavu-core/copyright ${report_out}/licenze/DejaVu.txt ONLY_IF_DIFFERENT)
file(WRITE ${report_out}/caratteri.json.new "[${font_list}]\n")
file(COPY_FILE ${report_out}/caratteri.json.new ${report_out}/caratteri.json ONLY_IF_DIFFERENT)
file(REMOVE ${report_out}/caratteri.json.new)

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
# The report's files are kept once fetched, not on the first load: most
# visits never ask for a report, and they weigh several times the page.
set(listed "")
set(on_demand "")
set(all_hashes "")
foreach(name ${page_files})
  file(SHA256 ${OUT}/${name} hash)
  if(name MATCHES "^relazione/")
    if(on_demand)
      string(APPEND on_demand ",\n")
    endif()
    string(APPEND on_demand "  \"${name}\": \"${hash}\"")
  else()
    if(listed)
      string(APPEND listed ",\n")
    endif()
    string(APPEND listed "  \"${name}\": \"${hash}\"")
  endif()
  string(APPEND all_hashes "${name} ${hash}\n")
endforeach()
string(SHA256 version "${all_hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/web/${worker}.in text)
# Markers spelled in parts: a script's quoted @name@ may stand for a variable.
set(at "@")
string(REPLACE "${at}files${at}" "{\n${listed}\n}" text "${text}")
string(REPLACE "${at}on-demand${at}" "{\n${on_demand}\n}" text "${text}")
string(REPLACE "${at}version${at}" "${version}" text "${text}")
file(WRITE ${OUT}/${worker}.new "${text}")
file(COPY_FILE ${OUT}/${worker}.new ${OUT}/${worker} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/${worker}.new)
