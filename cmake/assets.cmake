# The sprite pipeline: every assets/sprites/<collection>/*.svg becomes
# build/assets/sprites/<collection>/<name>.png (rsvg-convert), and the sizes and
# pivots of all sprites go into build/assets/sprites/manifest.json. The game
# depends on it, so a missing or broken SVG fails the build naming the file.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/setup does)")
endif()

set(KILN_SPRITES_SRC ${CMAKE_SOURCE_DIR}/assets/sprites)
set(KILN_SPRITES_OUT ${CMAKE_BINARY_DIR}/assets/sprites)

add_executable(kiln_sprite_manifest tools/sprite_manifest.cpp platform/data/sprite_manifest.cpp)
target_include_directories(kiln_sprite_manifest PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kiln_sprite_manifest PRIVATE kiln_engine nlohmann_json::nlohmann_json)

file(GLOB KILN_SVGS CONFIGURE_DEPENDS ${KILN_SPRITES_SRC}/*/*.svg)
set(KILN_PNGS)
foreach(svg ${KILN_SVGS})
  file(RELATIVE_PATH rel ${KILN_SPRITES_SRC} ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel_png ${rel})
  set(png ${KILN_SPRITES_OUT}/${rel_png})
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DPNG=${png} -P ${CMAKE_SOURCE_DIR}/cmake/svg_to_png.cmake
    DEPENDS ${svg} ${CMAKE_SOURCE_DIR}/cmake/svg_to_png.cmake
    COMMENT "Sprite ${rel}" VERBATIM)
  list(APPEND KILN_PNGS ${png})
endforeach()

# The list of sprites, rewritten only when it changes, so that removing a
# sprite also remakes the manifest.
string(REPLACE ";" "\n" KILN_SVG_LIST "${KILN_SVGS}")
file(CONFIGURE OUTPUT ${KILN_SPRITES_OUT}/sprites.list CONTENT "${KILN_SVG_LIST}\n")

add_custom_command(OUTPUT ${KILN_SPRITES_OUT}/manifest.json
  COMMAND kiln_sprite_manifest ${KILN_SPRITES_SRC} ${KILN_SPRITES_OUT}/manifest.json
  DEPENDS kiln_sprite_manifest ${KILN_SVGS} ${KILN_SPRITES_OUT}/sprites.list
  COMMENT "Sprite manifest" VERBATIM)


# The sound pipeline: every committed clip assets/sounds/**/*.wav (the
# lossless masters the make-*-sounds scripts write) becomes
# build/assets/sounds/<same path>.mp3, which the window and the page play.
# MP3 is the one compressed format that Web Audio decodes in every browser
# (Safari included) and that SDL_mixer plays. The clips are mono at 22 kHz:
# an average 40 kbit/s keeps voices and effects clear at an eighth of the
# size. The average-rate mode writes the encoder's tag (a constant rate this
# low leaves it out), which tells decoders the encoder's delay and padding:
# without it every clip gains silence at both ends and the music loops with
# a gap.
find_program(LAME lame)
if(NOT LAME)
  message(FATAL_ERROR "lame not found: install lame (scripts/setup does)")
endif()
set(KILN_SOUNDS_SRC ${CMAKE_SOURCE_DIR}/assets/sounds)
set(KILN_SOUNDS_OUT ${CMAKE_BINARY_DIR}/assets/sounds)
file(GLOB_RECURSE KILN_WAVS CONFIGURE_DEPENDS ${KILN_SOUNDS_SRC}/*.wav)
set(KILN_MP3S)
foreach(wav ${KILN_WAVS})
  file(RELATIVE_PATH rel ${KILN_SOUNDS_SRC} ${wav})
  string(REGEX REPLACE "\\.wav$" ".mp3" rel_mp3 ${rel})
  set(mp3 ${KILN_SOUNDS_OUT}/${rel_mp3})
  get_filename_component(mp3_dir ${mp3} DIRECTORY)
  add_custom_command(OUTPUT ${mp3}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mp3_dir}
    COMMAND ${LAME} --quiet --noreplaygain --abr 40 ${wav} ${mp3}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${mp3}.tmp ${mp3}
    DEPENDS ${wav}
    COMMENT "Sound ${rel}" VERBATIM)
  list(APPEND KILN_MP3S ${mp3})
endforeach()

add_custom_target(kiln_assets ALL DEPENDS ${KILN_PNGS} ${KILN_SPRITES_OUT}/manifest.json ${KILN_MP3S})
add_dependencies(kiln kiln_assets)
if(TARGET kiln_tests)
  add_dependencies(kiln_tests kiln_assets)
endif()
