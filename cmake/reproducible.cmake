# Builds that anyone can repeat bit for bit: the same commit gives the same
# packages whatever folder it is built in and whenever.
#
# - One time for everything that records one: SOURCE_DATE_EPOCH, taken from
#   the environment when the builder gives it, else the time of the last
#   commit, else (a source tree without git, as `git archive` makes it, which
#   gives its files that commit's time) the time of this project's top
#   CMakeLists.txt. CPack stamps every archive member with it, and the tools
#   the build runs are given it.
# - No absolute path of the source or build folder in any object file.
# - Windows programs carry no link time in their PE header.
# - ZIP packages list their members in one order, with one time, no owners.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUILLFEN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE QUILLFEN_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE git_status)
    if(NOT git_status EQUAL 0)
      unset(QUILLFEN_SOURCE_DATE_EPOCH)
    else()
      # A new commit or checkout configures the build again, for its time.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD
                              --git-path packed-refs --symbolic-full-name HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REPLACE "\n" ";" git_files "${git_files}")
      list(POP_BACK git_files branch)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path "${branch}"
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE branch_file OUTPUT_STRIP_TRAILING_WHITESPACE)
      foreach(file IN LISTS git_files branch_file)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
        if(EXISTS "${file}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
      endforeach()
    endif()
  endif()
  if(NOT QUILLFEN_SOURCE_DATE_EPOCH)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt QUILLFEN_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT QUILLFEN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${QUILLFEN_SOURCE_DATE_EPOCH}'")
endif()

# The tools the build runs see the same time, as the convention asks: Qt's
# rcc, for one, stamps every embedded file with it instead of the file's own
# modification time, which is the checkout's. On a POSIX host they also run
# with one umask: the package target's cpack is such a step, and the .deb's
# ar header records the modes of the files it is made from.
if(CMAKE_HOST_UNIX)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "sh ${CMAKE_CURRENT_LIST_DIR}/reproducible_step.sh ${QUILLFEN_SOURCE_DATE_EPOCH}")
else()
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUILLFEN_SOURCE_DATE_EPOCH}")
endif()

# The package target runs cpack with the build's environment, not the
# configuration's: cpack reads the time from this file of its own.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/reproducible_cpack.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT
     "set(ENV{SOURCE_DATE_EPOCH} @QUILLFEN_SOURCE_DATE_EPOCH@)\n" @ONLY)

# ZIP packages are written anew in a repeatable form, by Info-ZIP's zip.
if(WIN32)
  find_program(QUILLFEN_ZIP zip)
  if(QUILLFEN_ZIP AND CMAKE_HOST_UNIX)
    set(CPACK_QUILLFEN_ZIP ${QUILLFEN_ZIP})
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.cmake)
  else()
    message(WARNING "No zip program on a POSIX host: the ZIP package is made as CPack makes "
                    "it, its members in no set order and with the builder's user ids")
  endif()
endif()

if(NOT MSVC)
  # The build folder is mapped after the source folder, which it may lie in:
  # the compiler tries the last mapping first. __DATE__ and __TIME__ would
  # record the build's own time, so their use is warned of.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build
                      -Wdate-time)
endif()
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
