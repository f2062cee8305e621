# Build step: writes a C++ source holding the application icon images as byte arrays.
#   cmake -DOUT=icon_data.cpp -DSMALL=icons/32x32.png -DLARGE=icons/128x128@2x.png -P embed_icons.cmake
function(icon_array var file out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" len)
  math(EXPR size "${len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
                       bytes "${bytes}")
  set(${out} "const unsigned char ${var}[] = {\n${bytes}\n};\nconst std::size_t ${var}Size = ${size};\n" PARENT_SCOPE)
endfunction()

icon_array(kIconSmall "${SMALL}" small)
icon_array(kIconLarge "${LARGE}" large)
set(text "// Generated from the application icons. Do not edit.\n#include \"shell/icons.h\"\n\nnamespace quenlar::icons {\n\n${small}\n${large}\n}  // namespace quenlar::icons\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
