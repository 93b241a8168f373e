// Text from a file as an error message shows it. A value or a name from outside may hold quotes,
// control characters (a terminal would act on them) or thousands of characters; shown this way
// it stays one readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvel {

// Characters shown before a long text is cut with "...".
inline constexpr std::size_t SHOWN_TEXT_MAX = 40;

// Latin-1 bytes in double quotes, as UTF-8; quotes, backslashes and control characters escaped.
std::string QuotedForMessage(std::string_view latin1);

// A UTF-8 name (a key or section) without quotes; control characters escaped.
std::string NameForMessage(std::string_view utf8);

}  // namespace corvel
