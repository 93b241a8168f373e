// What QSettings passes over in silence when it reads an INI file, found line by line so that a
// profile never loses a setting without a word:
//  - a line that is not blank, a comment, a [section] or `key = value` (say `apn: internet`)
//    is skipped;
//  - a ';' outside double quotes starts a comment and cuts the value (`gprs_password = ab;cd`
//    would send "ab");
//  - a key given twice in a section keeps only its last value.
// QSettings still reads the file; this only looks for these three.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// One message per finding, "name:line: ...", naming the key but never showing a value.
std::vector<std::string> IniLineFaults(std::string_view fileName, std::string_view text);

}  // namespace corvel
