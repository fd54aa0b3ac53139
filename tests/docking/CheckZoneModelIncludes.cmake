# The zone model reaches the window system only through the style engine and
# its own site/panel interfaces: its files include nothing from platform/win,
# platform/vcl or platform/display, nor any other docking unit.
file(GLOB files ${DIR}/QZTDckZone*.h ${DIR}/QZTDckZone*.cpp ${DIR}/QZTDckZones.h ${DIR}/QZTDckZones.cpp)
list(REMOVE_DUPLICATES files)
list(LENGTH files count)
if(count LESS 5)
  message(FATAL_ERROR "zone model files not found in ${DIR}")
endif()
foreach(f IN LISTS files)
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    if(NOT inc MATCHES "^(dockstyles/|platform/rtl/|platform/gfx/|docking/QZTDckZone)")
      message(FATAL_ERROR "${f} includes ${inc}: the zone model must stay free of the window system")
    endif()
  endforeach()
endforeach()
message(STATUS "zone model includes: ${count} files clean")
