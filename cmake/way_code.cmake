# How the instruction-set folders below cipher/kdf/ and cipher/cbc/ add their
# code to the core. Each folder calls quillfen_way_code once per file of its
# own, naming the file, the instructions the compiler may use in it, and the
# definition that tells the code whether this build has it:
#
#   quillfen_way_code(<definition> <source> [ANY_X86_COMPILER] FLAGS <flag>...)
#
# The file is compiled where the target is x86 and the compiler takes GCC's -m
# flags (or, with ANY_X86_COMPILER, where the target is x86 at all: MSVC needs
# no flags for intrinsics), and <definition> is 1 there and 0 elsewhere, for
# every file that includes the folder's header. The program asks cpu_features()
# before running any of it, so one build runs on any processor of its family.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x86|i[3-6]86)$")
  set(QUILLFEN_X86_CODE ON)
endif()
if(QUILLFEN_X86_CODE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(QUILLFEN_X86_FLAGS ON)
endif()

# For the flags of code on 256-bit registers or wider.
set(QUILLFEN_WIDE_FLAGS)
if(MINGW)
  # 64-bit Windows aligns the stack to 16 bytes only, and GCC spills wide
  # registers there with aligned moves: have the assembler make them
  # unaligned ones.
  set(QUILLFEN_WIDE_FLAGS -Wa,-muse-unaligned-vector-move)
endif()

function(quillfen_way_code definition source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ANY_X86_COMPILER" "" "FLAGS")
  target_sources(quillfen_core PRIVATE ${source})
  set(built 0)
  if(QUILLFEN_X86_FLAGS)
    set(built 1)
    set_source_files_properties(${source} TARGET_DIRECTORY quillfen_core
      PROPERTIES COMPILE_OPTIONS "${arg_FLAGS}")
  elseif(arg_ANY_X86_COMPILER AND QUILLFEN_X86_CODE)
    set(built 1)
  endif()
  target_compile_definitions(quillfen_core PUBLIC ${definition}=${built})
endfunction()
