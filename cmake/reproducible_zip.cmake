# Run by cpack once it has made its packages (CPACK_POST_BUILD_SCRIPTS, set in
# cmake/reproducible.cmake). CPack writes a ZIP's members in the order the
# file system happens to list them, and with the builder's user and group
# ids; each ZIP is written anew here from its own contents: members in byte
# order, every one stamped with SOURCE_DATE_EPOCH (which cpack has from
# reproducible_cpack.cmake), no owners, no extra time fields, the file modes
# as CPack gave them.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  set(tree ${package}.members)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
                  WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE members LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
  list(SORT members)
  list(JOIN members "\n" listing)
  file(WRITE ${tree}.list "${listing}\n")
  execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${members}
                  WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${package})
  # A ZIP's member times are local times: UTC makes them the same everywhere.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                          ${CPACK_QUILLFEN_ZIP} -q -X -9 -@ ${package}
                  INPUT_FILE ${tree}.list WORKING_DIRECTORY ${tree}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree} ${tree}.list)
endforeach()
