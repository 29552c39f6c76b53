# cmake -DOUTPUT=<file.cpp> -DPICTURES="<n>.bmp;..." -P embed_pictures.cmake
# Writes a C++ source holding each BMP file's bitmap, so the program carries its pictures. The
# 14-byte file header is left out, as the resource compiler leaves it out of a bitmap resource.
set(arrays "")
set(table "")
foreach(path IN LISTS PICTURES)
  get_filename_component(number ${path} NAME_WE)
  file(READ ${path} hex OFFSET 14 HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the one long line into lines of 32 bytes, for compilers and diffs alike.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char picture${number}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {${number}, picture${number}, sizeof picture${number}},\n")
endforeach()
file(WRITE ${OUTPUT} "// Generated from the BMP files in pictures/; do not edit.
#include \"pictures/builtin_picture_files.h\"

namespace {
${arrays}}  // namespace

const BuiltinPictureFile builtinPictureFiles[] = {
${table}};
const std::size_t builtinPictureFileCount = sizeof builtinPictureFiles / sizeof builtinPictureFiles[0];
")
