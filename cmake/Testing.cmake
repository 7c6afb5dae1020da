find_package(GTest REQUIRED)

# One test program per folder of tests/: all the folder's *_test.cpp files linked together
# and run whole, in one process, as users run the programs: state that one test leaves
# behind (remembered fonts, caches, singletons, hooks) meets the next.
#
#   orv_add_tests(<label> LIBS <libraries>...
#                 [SOURCES <support .cpp files>...]   linked into every program of the folder
#                 [ALONE <file_test.cpp>...]          each a program of its own: the file sets
#                                                     up a process-wide world of its own (an
#                                                     application object, a loop it ends)
#                 [THREADED ALL | <file_test.cpp>...] what the ThreadSanitizer build compiles
#                                                     and runs: the files whose code starts or
#                                                     meets threads (none when not given)
#                 [PCH <headers>...]                  precompiled once per program
#                 [RESOURCES]                         System/System.rsc beside the programs
#                 [IMAGES]                            ORV_TEST_IMAGE_DIR for rendered pictures
#                 [DISPLAY])                          the programs open windows: each runs on
#                                                     an X display of its own
#
# Every program is one ctest test labelled <label>; ORV_<LABEL>_TEST_PROGRAMS lists the
# programs for the folder's own additions.
function(orv_add_tests label)
  cmake_parse_arguments(T "RESOURCES;IMAGES;DISPLAY" "" "LIBS;SOURCES;ALONE;THREADED;PCH" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(SORT _all)

  set(_alone)
  foreach(f ${T_ALONE})
    list(APPEND _alone ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(ORV_SANITIZE STREQUAL "thread")
    if(NOT T_THREADED)
      return()
    endif()
    if(NOT T_THREADED STREQUAL "ALL")
      set(_threaded)
      foreach(f ${T_THREADED})
        list(APPEND _threaded ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      endforeach()
      set(_keep)
      foreach(f ${_all})
        if(f IN_LIST _threaded)
          list(APPEND _keep ${f})
        endif()
      endforeach()
      set(_all ${_keep})
    endif()
  endif()

  set(_together)
  set(_programs)
  foreach(src ${_all})
    if(src IN_LIST _alone)
      get_filename_component(base ${src} NAME_WE)
      orv_test_program(${label}_${base} ${src})
      list(APPEND _programs ${label}_${base})
    else()
      list(APPEND _together ${src})
    endif()
  endforeach()
  if(_together)
    orv_test_program(${label}_tests ${_together})
    list(APPEND _programs ${label}_tests)
  endif()
  string(TOUPPER ${label} _upper)
  set(ORV_${_upper}_TEST_PROGRAMS ${_programs} PARENT_SCOPE)
endfunction()

# One program: the sources, the folder's support files, the libraries, and its ctest test.
macro(orv_test_program exe)
  add_executable(${exe} ${ARGN} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} orv_warnings GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> ${T_PCH})
  if(T_IMAGES)
    target_compile_definitions(${exe} PRIVATE ORV_TEST_IMAGE_DIR="${ORV_BINARY_DIR}/test-images")
  endif()
  if(T_RESOURCES)
    orv_add_system_resources(${exe})
  endif()
  # Windows of two programs on one display take each other's keyboard focus and wake each
  # other's loops: a program that opens windows runs on a display of its own, so that such
  # programs run side by side rather than in turn.
  if(T_DISPLAY)
    add_test(NAME ${exe} COMMAND ${ORV_SOURCE_DIR}/scripts/on-own-display.sh $<TARGET_FILE:${exe}> --gtest_color=no)
  else()
    add_test(NAME ${exe} COMMAND ${exe} --gtest_color=no)
  endif()
  # A whole program may take minutes under a sanitizer on a small machine.
  set_tests_properties(${exe} PROPERTIES LABELS ${label} TIMEOUT 1800)
  # The programs that open windows take the longest: ctest starts them first (on a fresh
  # build folder it has no times of its own to go by), so that the quick ones fill the gaps.
  if(T_DISPLAY)
    set_tests_properties(${exe} PROPERTIES COST 50)
  endif()
endmacro()
