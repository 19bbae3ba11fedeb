# cmake -DBINARIES=<list> -P core_links.cmake: fails when a test program of the widget-free
# layers (or of a desktop library on Qt Core alone) needs Qt Gui or Qt Widgets, which would mean
# that a library it tests pulled them in.
foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND objdump -p "${binary}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read ${binary}")
  endif()
  if(headers MATCHES "NEEDED +(libQt6(Gui|Widgets|OpenGL)[^\n]*)")
    message(FATAL_ERROR "${binary} needs ${CMAKE_MATCH_1}")
  endif()
  if(NOT headers MATCHES "NEEDED")
    message(FATAL_ERROR "${binary} shows no needed libraries: not a dynamic program?")
  endif()
endforeach()
list(LENGTH BINARIES count)
message(STATUS "${count} core test programs link neither Qt Gui nor Qt Widgets")
