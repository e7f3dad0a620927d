# Converts one sprite: cmake -DSVG=<in> -DPNG=<out> -P svg_to_png.cmake
# A missing or unreadable SVG stops the build with the file's name.
if(NOT EXISTS "${SVG}")
  message(FATAL_ERROR "Sprite ${SVG} is missing")
endif()
get_filename_component(dir "${PNG}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND rsvg-convert --format=png --output "${PNG}.tmp" "${SVG}"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  file(REMOVE "${PNG}.tmp")
  string(STRIP "${err}" err)
  message(FATAL_ERROR "Sprite ${SVG} could not be converted: ${err}")
endif()
file(RENAME "${PNG}.tmp" "${PNG}")
