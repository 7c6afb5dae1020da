# The sanitizer of the build travels with the libraries: every layer and the toolkit link
# orv_sanitizer PUBLIC, so a program that links them, in this tree or in a project that has
# the checkout as a subfolder, is compiled and linked with the same options (instrumented
# libraries do not link into a program without the sanitizer's runtime).
add_library(orv_sanitizer INTERFACE)
if(ORV_SANITIZE STREQUAL "address")
  set(_orv_san address,undefined)
  # Built with clang, the address build also carries libFuzzer's coverage hooks, so that the
  # fuzz programs in fuzz/ link against the same libraries as the tests; a program without
  # libFuzzer's main takes the hooks' empty defaults from the sanitizer runtime.
  if(ORV_BUILD_FUZZ)
    set(_orv_san address,undefined,fuzzer-no-link)
  endif()
  target_compile_options(orv_sanitizer INTERFACE -fsanitize=${_orv_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(orv_sanitizer INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(orv_sanitizer INTERFACE ORV_SANITIZER_BUILD=1)
elseif(ORV_SANITIZE STREQUAL "thread")
  target_compile_options(orv_sanitizer INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(orv_sanitizer INTERFACE -fsanitize=thread)
  target_compile_definitions(orv_sanitizer INTERFACE ORV_SANITIZER_BUILD=1)
elseif(NOT ORV_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "ORV_SANITIZE must be none, address or thread")
endif()
# Our own programs that link no layer (test, fuzz and bench support) get it with the warnings.
target_link_libraries(orv_warnings INTERFACE orv_sanitizer)
if(ORV_BUILD_FUZZ AND NOT (ORV_SANITIZE STREQUAL "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  message(FATAL_ERROR "ORV_BUILD_FUZZ needs the address build made with clang: CC=clang CXX=clang++ -DORV_SANITIZE=address")
endif()
