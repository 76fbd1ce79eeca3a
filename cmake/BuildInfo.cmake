# Writes BuildInfo.cpp (version and git commit) into OUT; run at every build by
# the rc_build_info target, it rewrites the file only when the text changes, so
# nothing rebuilds when the commit stays the same.
# Inputs: SOURCE_DIR, OUT, VERSION.
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE head_rc)
  if(head_rc EQUAL 0 AND head)
    set(commit "${head}")
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} diff --quiet HEAD --
      RESULT_VARIABLE dirty_rc ERROR_QUIET)
    if(NOT dirty_rc EQUAL 0)
      string(APPEND commit "-dirty")
    endif()
  endif()
endif()
set(text "// Written by cmake/BuildInfo.cmake at build time.\n#include \"app/BuildInfo.h\"\n\nnamespace rc::app {\n\nconst char* buildVersion() { return \"${VERSION}\"; }\nconst char* buildCommit() { return \"${commit}\"; }\n\n} // namespace rc::app\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
