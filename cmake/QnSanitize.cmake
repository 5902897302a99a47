# Sanitizer build: -DQN_SANITIZE=address,undefined builds every target with
# those sanitizers and with libFuzzer's coverage hooks, so the suite and the
# fuzz targets (tests/fuzz) share one build. Needs clang.
#
# Included twice: before project() to pick clang when no compiler was named,
# and after it (QN_SANITIZE_APPLY) to set the flags.
set(QN_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined (clang only)")

if(NOT QN_SANITIZE_APPLY)
  if(QN_SANITIZE AND NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
    find_program(QN_CLANGXX NAMES clang++ clang++-14)
    find_program(QN_CLANG NAMES clang clang-14)
    if(QN_CLANGXX AND QN_CLANG)
      set(CMAKE_CXX_COMPILER ${QN_CLANGXX})
      set(CMAKE_C_COMPILER ${QN_CLANG})
    endif()
  endif()
  return()
endif()

set(QN_FUZZ_ENGINE OFF)
if(NOT QN_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QN_SANITIZE needs clang (found ${CMAKE_CXX_COMPILER_ID}); "
                      "configure a fresh build folder with CXX=clang++ CC=clang")
endif()

# A finding stops the program (no recovery), with frames that make sense.
set(qn_san_flags -fsanitize=${QN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${qn_san_flags} -fsanitize=fuzzer-no-link)
add_link_options(-fsanitize=${QN_SANITIZE})
set(QN_FUZZ_ENGINE ON)
message(STATUS "Sanitizers: ${QN_SANITIZE}; fuzz targets use libFuzzer")
