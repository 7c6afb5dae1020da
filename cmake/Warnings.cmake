# Warnings for our own code only: JUCE comes in as a SYSTEM include.
add_library(orv_warnings INTERFACE)
target_compile_options(orv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Wno-unused-parameter -Wno-missing-field-initializers)
# Only GCC knows the local-only form of the shadowing warning (the fuzz build uses clang).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(orv_warnings INTERFACE -Wshadow=local)
endif()
# The card panel's class library gives each window class a Create of its own that hides the
# base window's, as the original did; g++ does not warn of it in -Wall either.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(orv_warnings INTERFACE -Wno-overloaded-virtual)
endif()
if(DEFINED ENV{CI})
  target_compile_options(orv_warnings INTERFACE -Werror)
endif()

# Every layer library: its own folder's sources, our warnings for them, and what a program
# that links it needs to compile and link against it (C++17, the sanitizer of the build).
function(orv_layer_library name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    # A layer that has only headers so far still gives a linkable library.
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_srcs} "")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_link_libraries(${name} PUBLIC orv_sanitizer PRIVATE orv_warnings)
endfunction()
