# JUCE 7 from Debian's juce-modules-source, compiled into our own static library
# orv_juce_gui: one wrapper .cpp per module in juce/.
set(ORV_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE module sources")
if(NOT EXISTS "${ORV_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${ORV_JUCE_MODULES_DIR}: run scripts/install-deps.sh")
endif()

# The toolkit's modules that juce/patches mends are compiled from a copy in the build folder
# with the patches applied (the Debian tree stays as it is): the core's UTF-8 reader counted a
# malformed sequence one way and copied it another, and overran the heap on bytes that any
# file name, environment variable or argument may hold; its number reader overflowed an int
# on a long exponent; the events module joined a long command line one argument at a time,
# kept its Ctrl-C note in a plain bool that a signal handler on any thread wrote, and let a
# loop run inside one of its callbacks (a modal dialog's) empty the list of callbacks that
# the outer turn was still going through; the
# graphics module's font scan opened whatever lay in a font folder, a pipe too, and waited on
# it for good; the GUI module read typed characters as UTF-8 that
# Xlib had written in the locale's character set, trusted Xlib's copy of the keyboard map
# where it had missed changes, took some typed characters for named keys, gave the keys back
# to the part of a window that had them before a click put them elsewhere, let a late
# notice of a field's own text take back what was typed into it, followed Shift, Ctrl
# and Alt by their own keys only, so that one let go in another window stayed held, and
# read a window's place while a window manager was taking it into a frame, which the manager
# had not yet put in place (when it heard of the new parent, or of a move within the frame):
# a window framed by a manager started after it was taken for one in the screen's corner,
# and a dialog now and then opened there. Only
# the patched files are written anew, and only when their patched text changes, so a new
# configure recompiles nothing.
set(ORV_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB ORV_JUCE_PATCHES "${ORV_SOURCE_DIR}/juce/patches/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORV_JUCE_PATCHES})
set(_patched)
foreach(_patch ${ORV_JUCE_PATCHES})
  file(STRINGS "${_patch}" _targets REGEX "^\\+\\+\\+ b/")
  foreach(_target ${_targets})
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" _target "${_target}")
    list(APPEND _patched "${_target}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _patched)
set(_excluded)
foreach(_file ${_patched})
  get_filename_component(_name "${_file}" NAME)
  list(APPEND _excluded PATTERN "${_name}" EXCLUDE)
endforeach()
# Every module a patch touches is copied whole: its own files include each other by
# relative paths.
set(_modules)
foreach(_file ${_patched})
  string(REGEX REPLACE "/.*$" "" _module "${_file}")
  list(APPEND _modules "${_module}")
endforeach()
list(REMOVE_DUPLICATES _modules)
# A module no patch touches any longer is the toolkit's own again.
file(GLOB _copied LIST_DIRECTORIES true "${ORV_JUCE_PATCHED_DIR}/*")
foreach(_copy ${_copied})
  get_filename_component(_module "${_copy}" NAME)
  if(NOT _module IN_LIST _modules)
    file(REMOVE_RECURSE "${_copy}")
  endif()
endforeach()
foreach(_module ${_modules})
  file(COPY "${ORV_JUCE_MODULES_DIR}/${_module}" DESTINATION "${ORV_JUCE_PATCHED_DIR}" ${_excluded})
endforeach()
set(_stage "${CMAKE_BINARY_DIR}/juce-patched.stage")
file(REMOVE_RECURSE "${_stage}")
foreach(_file ${_patched})
  get_filename_component(_dir "${_file}" DIRECTORY)
  file(COPY "${ORV_JUCE_MODULES_DIR}/${_file}" DESTINATION "${_stage}/${_dir}")
endforeach()
foreach(_patch ${ORV_JUCE_PATCHES})
  execute_process(COMMAND patch -p1 --forward --batch -i "${_patch}"
    WORKING_DIRECTORY "${_stage}" RESULT_VARIABLE _result OUTPUT_VARIABLE _said ERROR_VARIABLE _said)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${_patch} does not apply to the toolkit in ${ORV_JUCE_MODULES_DIR}:\n${_said}")
  endif()
endforeach()
foreach(_file ${_patched})
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_stage}/${_file}" "${ORV_JUCE_PATCHED_DIR}/${_file}"
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cannot write ${ORV_JUCE_PATCHED_DIR}/${_file}")
  endif()
endforeach()
file(REMOVE_RECURSE "${_stage}")
# What the patches make of the toolkit is compiled into every file that includes its
# headers: a fingerprint of them is a definition of each such compile, so that a build
# folder or a compiler cache that compiled the toolkit's files before a patch came or
# changed does not take those files as they were (a module patched for the first time is
# found in its patched copy under the same include line, which neither notices).
set(_fingerprint "")
foreach(_patch ${ORV_JUCE_PATCHES})
  file(MD5 "${_patch}" _sum)
  string(APPEND _fingerprint "${_sum}")
endforeach()
string(MD5 ORV_JUCE_PATCHES_FINGERPRINT "${_fingerprint}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORV_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 libpng libjpeg zlib)
find_package(Threads REQUIRED)

function(orv_juce_library name)
  set(_srcs)
  set(_defs)
  foreach(m ${ARGN})
    list(APPEND _srcs ${ORV_SOURCE_DIR}/juce/${m}.cpp)
    list(APPEND _defs JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${_srcs})
  # A module's wrapper is compiled again when a patch of it comes or changes: the include
  # path that finds the patched copy first does not change then, and a compiler cache that
  # remembers the toolkit's own file would hand back the unpatched object, so the wrapper of
  # a patched module is also compiled with a definition of its own.
  foreach(_file ${_patched})
    string(REGEX REPLACE "/.*$" "" _module "${_file}")
    if(_module IN_LIST ARGN)
      set_property(SOURCE ${ORV_SOURCE_DIR}/juce/${_module}.cpp APPEND PROPERTY OBJECT_DEPENDS
        "${ORV_JUCE_PATCHED_DIR}/${_file}")
      set_property(SOURCE ${ORV_SOURCE_DIR}/juce/${_module}.cpp PROPERTY COMPILE_DEFINITIONS ORV_JUCE_PATCHED=1)
    endif()
  endforeach()
  # The patched modules first: every module includes <juce_core/juce_core.h>.
  target_include_directories(${name} SYSTEM PUBLIC ${ORV_JUCE_PATCHED_DIR} ${ORV_JUCE_MODULES_DIR})
  target_compile_definitions(${name} PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    ORV_JUCE_PATCHES=${ORV_JUCE_PATCHES_FINGERPRINT}
    ${_defs}
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>)
  target_compile_options(${name} PRIVATE -w)
  # The toolkit's headers refuse anything older than C++17, in any program that includes them.
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_link_libraries(${name} PUBLIC orv_sanitizer PkgConfig::ORV_JUCE_DEPS Threads::Threads ${CMAKE_DL_LIBS} rt)
endfunction()

orv_juce_library(orv_juce_gui juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra)
# What the runtime links of the toolkit (its settings store needs only the data modules, but
# the view layer above it needs the GUI modules, and no program may link the toolkit twice).
set(ORV_RUNTIME_JUCE orv_juce_gui)

# The toolkit's GUI header is most of what a file of the view layers compiles: the layers
# above the runtime and their tests precompile it once per target.
set(ORV_JUCE_PCH <juce_gui_basics/juce_gui_basics.h>)
