# Reads the build of tests/outside that the suite configured (cmake -P, Ninja only):
#   -DDIR=<build folder> -DNINJA=<ninja> -DSANITIZE=<none|address|thread>
# The default build holds the program and what it links, nothing more (not the panels or
# the platform layers only they use), and the sanitizer chosen for the framework reaches
# the program's own compile and link lines.
function(ninja_commands target out)
  execute_process(COMMAND ${NINJA} -C ${DIR} -t commands ${target}
    OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ninja -t commands ${target} failed: ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

ninja_commands(all everything)
ninja_commands(outside_app needed)
string(REGEX MATCHALL "-o [^ ]+" made_by_all "${everything}")
string(REGEX MATCHALL "-o [^ ]+" made_for_program "${needed}")
list(REMOVE_DUPLICATES made_by_all)
list(REMOVE_ITEM made_by_all ${made_for_program})
if(made_by_all)
  list(JOIN made_by_all "\n  " extra)
  message(FATAL_ERROR "the outside project's default build makes what its program does not link:\n  ${extra}")
endif()

if(NOT SANITIZE STREQUAL "none")
  string(REGEX MATCH "[^\n]*-c [^\n]*OutsideApp\\.cpp" compile "${needed}")
  string(REGEX MATCH "[^\n]* -o outside_app [^\n]*" link "${needed}")
  if(NOT compile OR NOT link)
    message(FATAL_ERROR "no compile or link line for outside_app in:\n${needed}")
  endif()
  foreach(line compile link)
    if(NOT ${line} MATCHES "-fsanitize=([a-z,]*,)?${SANITIZE}")
      message(FATAL_ERROR "the program's ${line} line lacks -fsanitize=${SANITIZE}:\n${${line}}")
    endif()
  endforeach()
endif()
