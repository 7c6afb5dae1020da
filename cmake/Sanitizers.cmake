if(ORV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ORV_SANITIZER_BUILD=1)
elseif(ORV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(ORV_SANITIZER_BUILD=1)
elseif(NOT ORV_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "ORV_SANITIZE must be none, address or thread")
endif()

# The fuzz build (fuzz/): every library is compiled with libFuzzer's coverage hooks under
# AddressSanitizer and UndefinedBehaviorSanitizer, so a fault anywhere below a reader stops
# the run; only the fuzz programs themselves link libFuzzer's main.
if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  if(NOT ORV_SANITIZE STREQUAL "none")
    message(FATAL_ERROR "ORV_FUZZ brings its own sanitizers: leave ORV_SANITIZE at none")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ORV_SANITIZER_BUILD=1)
endif()
