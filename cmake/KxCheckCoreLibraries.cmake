# Fails when a core library (one that must build and be tested without a
# display) links Qt Gui, Widgets or PrintSupport. LINKS names the file that
# the configuration wrote: one line per core library, "<library>: <links>".
file(STRINGS "${LINKS}" _lines)
set(_bad "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "Qt6?::(Gui|Widgets|PrintSupport|OpenGL|OpenGLWidgets)( |$)")
    string(APPEND _bad "  ${_line}\n")
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "Core libraries that link Qt Gui or Widgets:\n${_bad}")
endif()
list(LENGTH _lines _n)
if(_n EQUAL 0)
  message(FATAL_ERROR "No core library declared in ${LINKS}")
endif()
message(STATUS "Core libraries without Gui or Widgets:\n${_lines}")
