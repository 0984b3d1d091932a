# MinGW builds: every program of the build lands in the build folder, with the
# DLLs it loads copied beside it, so that the programs (and the tests, under
# Wine or on Windows) start from the build as they will after installation.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The compiler's own runtime, which the Qt DLLs use as well: the C++ library,
# the unwinder and the POSIX threads that std::thread sits on.
set(QUILLFEN_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND QUILLFEN_MINGW_RUNTIME_DLLS ${found})
endforeach()
file(COPY ${QUILLFEN_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR})

# Copies the files of imported targets (Qt's DLLs and plugins) into the build
# folder, or a folder below it, before `for_target` is built. Works from any
# folder of the project: add_dependencies, unlike a target's own build steps,
# may be given outside the folder that made the target.
function(quillfen_copy_beside_programs for_target subfolder)
  set(files)
  foreach(imported IN LISTS ARGN)
    list(APPEND files $<TARGET_FILE:${imported}>)
  endforeach()
  set(destination ${CMAKE_BINARY_DIR}/${subfolder})
  string(MAKE_C_IDENTIFIER "${for_target}_dlls_${subfolder}" copy_target)
  add_custom_target(${copy_target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${destination}
    VERBATIM)
  add_dependencies(${for_target} ${copy_target})
endfunction()
