// The solution page as one file to keep: the fonts it names in "fonts/" are written into it,
// so that it looks the same wherever it is opened.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillo::cli {

// Every url('fonts/NAME') of the page becomes a data: address with that file of `fontsDir`; a
// name that is no plain file name there stays as it is.
std::string withEmbeddedFonts(std::string_view page, const std::filesystem::path& fontsDir);

std::string base64(std::string_view bytes);

}  // namespace quillo::cli
