/*
 * Hands short INI texts to IniLineFaults and compares the whole list of messages, so a missing,
 * extra or reworded fault fails the test.
 */
#include "profile/ini_line_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

TEST(IniLineFaults, FindsWhatQSettingsWouldPassOverInSilence) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"[tracker]\napn: internet\n", {"p.ini:2: not a key = value line, so it would be skipped"}},
      {"[tracker]\r\ngprs_password = ab;cd\r\n",
       {"p.ini:2: [tracker] gprs_password: a ';' outside double quotes starts a comment and cuts "
        "the value; put the value in double quotes, or the comment on a line of its own"}},
      {"[tracker]\napn = a\n\n[other]\napn = b\n[tracker]\napn = c\n",
       {"p.ini:7: [tracker] apn: given twice (first on line 2)"}},
      {"apn = a\napn = b\n", {"p.ini:2: apn: given twice (first on line 1)"}},
      // None of these is a fault.
      {"\xEF\xBB\xBF; a comment\n  ; another\n[tracker]\n\napn = \"a;b\"\n"
       "gprs_user = \"x\\\";y\"\ndns_name = ab\\\n  cd\n",
       {}},
      {"[tracker]\napn = a\\\\\nnext = b\n", {}},
  };
  for (const auto& [text, faults] : cases) {
    EXPECT_EQ(IniLineFaults("p.ini", text), faults) << text;
  }
}

}  // namespace
}  // namespace corvel
