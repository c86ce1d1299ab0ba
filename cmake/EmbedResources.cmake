# Turns a resources folder and its manifest into a C++ source holding the bytes, registered with libwin32
# under the module's handle when the module is loaded.
#
# Manifest lines: TYPE NAME FILE   (FILE relative to the folder; '#' starts a comment line)
# Run as: cmake -DRES_DIR=... -DMANIFEST=... -DOUT=... -P EmbedResources.cmake

file(STRINGS "${MANIFEST}" lines)
set(decls "")
set(entries "")
set(i 0)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#[^0-9]" OR line STREQUAL "#")
        continue()
    endif()
    string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$" ok "${line}")
    if(NOT ok)
        message(FATAL_ERROR "bad manifest line: ${line}")
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(path "${RES_DIR}/${CMAKE_MATCH_3}")
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND decls "static const unsigned char res_${i}[] = {${bytes}0x00};\n")
    string(APPEND entries "    {\"${type}\", \"${name}\", res_${i}, ${size}},\n")
    math(EXPR i "${i} + 1")
endforeach()

set(src "// Generated from the resources manifest; do not edit.
#include <dlfcn.h>
#include \"win32/resource.h\"

namespace {
${decls}
const W32EmbeddedResource entries[] = {
${entries}    {nullptr, nullptr, nullptr, 0}};

HMODULE selfModule() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&selfModule), &info);
    return static_cast<HMODULE>(info.dli_fbase);
}

struct Registrar {
    Registrar() { W32RegisterModuleResources(selfModule(), entries, ${i}); }
    ~Registrar() { W32UnregisterModuleResources(selfModule()); }
} registrar;
}  // namespace
")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
    if(old STREQUAL src)
        return()
    endif()
endif()
file(WRITE "${OUT}" "${src}")
