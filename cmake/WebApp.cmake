# The browser build's program: roadcrew.js + roadcrew.wasm + roadcrew.data (the
# content and the fonts) beside the page, its manifest and icons, all in
# <build>/site, ready to be served as they are.
if(NOT TARGET roadcrew)
  return()
endif()
set(RC_SITE ${CMAKE_BINARY_DIR}/site)
set(RC_WEB_PAGE ${PROJECT_SOURCE_DIR}/web)

# Fonts are copied from Debian's fonts-dejavu-core into the build and packed, so
# the page never needs the host's /usr/share.
set(RC_FONT_SOURCE /usr/share/fonts/truetype/dejavu)
set(RC_FONT_COPY ${CMAKE_BINARY_DIR}/_deps/fonts)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${RC_FONT_SOURCE}/${font})
    message(FATAL_ERROR "${RC_FONT_SOURCE}/${font} is missing: run scripts/install-deps (fonts-dejavu-core)")
  endif()
  configure_file(${RC_FONT_SOURCE}/${font} ${RC_FONT_COPY}/${font} COPYONLY)
endforeach()

file(GLOB_RECURSE RC_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set(RC_WEB_PRE ${RC_WEB_PAGE}/roadcrew-pre.js)

set_target_properties(roadcrew PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RC_SITE} SUFFIX ".js"
  LINK_DEPENDS "${RC_WEB_PRE};${RC_WEB_PAGE}/roadcrew-lib.js;${RC_CONTENT_FILES}")
target_link_options(roadcrew PRIVATE
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${RC_FONT_COPY}@/fonts"
  "SHELL:--pre-js ${RC_WEB_PRE}"
  "SHELL:--js-library ${RC_WEB_PAGE}/roadcrew-lib.js"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # main() returns under node (the exit code is the program's); in the page the frame loop keeps it alive.
  -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  -sEXPORTED_FUNCTIONS=_main,_rc_web_report,_rc_web_locate
  -lidbfs.js -lnodefs.js)

# The page, its script, the manifest and the icons.
file(GLOB RC_WEB_STATIC CONFIGURE_DEPENDS ${RC_WEB_PAGE}/*.html ${RC_WEB_PAGE}/*.webmanifest
  ${RC_WEB_PAGE}/*.png ${RC_WEB_PAGE}/*.svg ${RC_WEB_PAGE}/page.js)
set(copied)
foreach(file IN LISTS RC_WEB_STATIC)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${RC_SITE}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${RC_SITE}/${name}
    DEPENDS ${file} VERBATIM)
  list(APPEND copied ${RC_SITE}/${name})
endforeach()
add_custom_target(roadcrew_site ALL DEPENDS ${copied})
