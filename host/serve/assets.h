// The live panel's page, built into the program from host/serve/web/ (see
// embed.cmake): the server answers these paths and reads no file.
#pragma once

#include <span>
#include <string_view>

namespace host::serve {

struct Asset {
    std::string_view path;  // "/panel.js"
    std::string_view type;  // its Content-Type
    std::string_view body;
};

std::span<const Asset> web_assets();

}  // namespace host::serve
