# KYX_SANITIZE: every target of the project compiled and linked with AddressSanitizer and
# UndefinedBehaviorSanitizer, for the on-demand run of the whole suite (tools/sanitize.sh).
# Any undefined behaviour stops the program, so a report cannot scroll past unnoticed.
# Two checks that -fsanitize=undefined leaves out are added, both for faults that record
# decoding risks: a floating value converted to an integer type that cannot hold it
# (float-cast-overflow), and the standard library's own checks (_GLIBCXX_ASSERTIONS), which stop
# an index past a string's or vector's size that is still inside its capacity and so unseen by
# AddressSanitizer. The assertions change no layout: objects built with them link with libraries
# built without. GCC's -fno-sanitize-recover=undefined does not cover float-cast-overflow: it is
# named, or its report would let the program run on.
set(kyx_checks_extra -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow
    -D_GLIBCXX_ASSERTIONS)
option(KYX_SANITIZE "Build everything with address and undefined-behaviour checks" OFF)
if(KYX_SANITIZE)
  set(kyx_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${kyx_sanitize_flags} ${kyx_checks_extra})
  add_link_options(${kyx_sanitize_flags} -fsanitize=float-cast-overflow)
endif()

# KYX_TSAN: every target of the project compiled and linked with ThreadSanitizer, for the
# on-demand run of the whole suite under the thread checker (tools/tsan.sh). Its runtime cannot
# share a program with the address checks.
option(KYX_TSAN "Build everything with the thread checker" OFF)
if(KYX_TSAN)
  if(KYX_SANITIZE OR KYX_FUZZ)
    message(FATAL_ERROR "KYX_TSAN cannot be combined with KYX_SANITIZE or KYX_FUZZ: configure a "
                        "build folder of its own for each.")
  endif()
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# KYX_FUZZ: the libFuzzer harnesses in fuzz/ (fuzz/run.sh). libFuzzer comes with clang only.
option(KYX_FUZZ "Build the libFuzzer harnesses in fuzz/ (needs clang)" OFF)
if(KYX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "KYX_FUZZ needs clang (libFuzzer is part of clang), but the C++ compiler is "
    "${CMAKE_CXX_COMPILER_ID}. Configure a fresh build folder with "
    "CC=clang CXX=clang++ cmake ... -DKYX_FUZZ=ON, or use fuzz/run.sh.")
endif()
if(KYX_FUZZ)
  # The libraries the harnesses link get coverage instrumentation and the same checks; the
  # harness programs add the fuzzer's main on top (fuzz/CMakeLists.txt).
  set(kyx_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${kyx_fuzz_flags} ${kyx_checks_extra})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
