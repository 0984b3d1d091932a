#pragma once
// Which processor-specific code this build compiles, decided in this one
// place. Such code is compiled into every build for its processor family and
// picked at run time from cpu_features(), so one build still runs on any
// processor of the family.
//
// QUILLFEN_X86                 x86, 32 or 64 bits, any compiler
// QUILLFEN_SHA256_SHANI        the SHA-256 compression on the SHA extensions
// QUILLFEN_AES_STREAMS         AES on AES-NI and VAES (GCC and Clang target attributes)
// QUILLFEN_WIDE_LANES          the AVX2 and AVX-512 lanes (GCC and Clang; their
//                              files get the flags in CMakeLists.txt)

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define QUILLFEN_X86 1
#define QUILLFEN_SHA256_SHANI 1
#if defined(__GNUC__) || defined(__clang__)
#define QUILLFEN_AES_STREAMS 1
#define QUILLFEN_WIDE_LANES 1
#endif
#endif
