# Installs the build into PREFIX and checks that exactly the files a desktop, a man reader
# and systemd expect are there, that the installed command line runs, and that the desktop
# entry and the metadata pass their validators (when the machine has them).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(expected ${GAMESDIR}/keelwright-cli share/doc/keelwright/changelog.gz
    share/doc/keelwright/copyright)
set(programs keelwright-cli)
if(WITH_APP)
  list(APPEND expected ${GAMESDIR}/keelwright share/applications/${APP_ID}.desktop
       share/metainfo/${APP_ID}.metainfo.xml share/icons/hicolor/scalable/apps/${APP_ID}.svg)
  list(APPEND programs keelwright)
endif()
if(WITH_MAN)
  foreach(p IN LISTS programs)
    list(APPEND expected share/man/man6/${p}.6.gz)
  endforeach()
endif()
if(WITH_SERVER)
  list(APPEND expected bin/keelwright-server lib/systemd/system/keelwright-server.service
       share/doc/keelwright-server/changelog.gz share/doc/keelwright-server/copyright)
  if(WITH_MAN)
    list(APPEND expected share/man/man8/keelwright-server.8.gz)
  endif()
endif()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files differ\n  expected: ${expected}\n  installed: ${installed}")
endif()

foreach(f IN LISTS installed)
  file(SIZE "${PREFIX}/${f}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${f} is empty")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/${GAMESDIR}/keelwright-cli" new 0 RESULT_VARIABLE rc
                OUTPUT_VARIABLE state ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT state MATCHES "^{")
  message(FATAL_ERROR "the installed keelwright-cli does not run (${rc}): ${err}")
endif()

if(WITH_APP AND DESKTOP_VALIDATE)
  execute_process(COMMAND "${DESKTOP_VALIDATE}" "${PREFIX}/share/applications/${APP_ID}.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out)
    message(FATAL_ERROR "desktop entry: ${out}")
  endif()
endif()
if(WITH_APP AND APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic
                          "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "AppStream metadata: ${out}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
