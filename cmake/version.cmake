# Run at build time (cmake -P) so the commit in the version follows the
# checkout without a new configure. Inputs: VERSION, SOURCE_DIR, OUTPUT.
# configure_file leaves OUTPUT untouched when its text would not change,
# so a build on an unchanged commit recompiles nothing.
set(BROVEX_FULL_VERSION "${VERSION}")
find_package(Git QUIET)
# Only the project's own checkout counts: sources unpacked from an archive
# inside some other repository must not take that repository's commit.
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
    OUTPUT_VARIABLE commit
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
  if(NOT failed AND commit MATCHES "^[0-9a-f]+$")
    set(BROVEX_FULL_VERSION "${VERSION}+g${commit}")
  endif()
endif()
configure_file("${SOURCE_DIR}/cmake/version.cpp.in" "${OUTPUT}" @ONLY)
