# Writes the program's identity for the report: the version, and the commit
# of the sources as git describes it, or "sconosciuto" outside a checkout.
# Run at every build; the header changes only when the identity does.
set(MENUTRAVE_COMMIT "sconosciuto")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE described
    RESULT_VARIABLE described_result
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(described_result EQUAL 0 AND NOT described STREQUAL "")
    set(MENUTRAVE_COMMIT "${described}")
  endif()
endif()
configure_file(${INPUT} ${OUTPUT} @ONLY)
