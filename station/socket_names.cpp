/*
 * Parses, checks and extends the list that ties socket labels to places. ParseSocketNames trims
 * and checks one line at a time, adds the good pairs through SocketNames::Add and stops at the
 * first bad line. Add keeps labels and places both unique, so the first match LabelOf or PlaceOf
 * finds is the only one. WithSocketsAdded edits the raw text instead of the parsed entries and
 * checks nothing itself.
 */
#include "station/socket_names.h"

#include <algorithm>
#include <map>

#include "profile/shown_text.h"

namespace corvel {
namespace {

constexpr std::string_view SECTION = "[sockets]";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The carriage return is a blank here because lines are split at \n alone, which leaves the \r of
// a Windows line end on the line.
constexpr std::string_view BLANKS = " \t\r";
constexpr std::string_view HEADER =
    "# The names of this bench's hub sockets: LABEL = PLACE, PLACE as the station names the\n"
    "# socket. corvel-provision --learn-sockets adds to it as adapters are plugged in.\n";

// The result is a view into the caller's text and lives no longer than it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(BLANKS);
  return text.substr(first, last - first + 1);
}

bool LabelCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_' || c == '.';
}

// Text from the file, shown in one line a terminal does not act on.
std::string Quoted(std::string_view text) {
  return "\"" + NameForMessage(text) + "\"";
}

std::string Shown(std::string_view text) {
  return NameForMessage(text);
}

}  // namespace

std::optional<std::string> LabelProblem(std::string_view label) {
  // No '=' , '#' , ';' or '[' passes, so an accepted label written at the start of a line cannot
  // be read back as a comment, a section or a shorter label.
  if (label.empty() || label.size() > SOCKET_LABEL_MAX ||
      !std::all_of(label.begin(), label.end(), LabelCharacter)) {
    return Quoted(label) +
           " is not a label: 1 to 32 letters A-Z or a-z, digits, spaces, '-', '_' or '.'";
  }
  // The parser trims around the label, so "A " would come back from the file as "A".
  if (label.front() == ' ' || label.back() == ' ') {
    return Quoted(label) + " is not a label: it starts or ends with a space";
  }
  return std::nullopt;
}

std::optional<std::string> SocketNames::LabelOf(std::string_view place) const {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [place](const SocketName& name) { return name.place == place; });
  if (found == entries.end()) return std::nullopt;
  return found->label;
}

std::optional<std::string> SocketNames::PlaceOf(std::string_view label) const {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [label](const SocketName& name) { return name.label == label; });
  if (found == entries.end()) return std::nullopt;
  return found->place;
}

std::optional<std::string> SocketNames::Add(std::string label, std::string place) {
  if (auto problem = LabelProblem(label)) return problem;
  if (place.empty()) return std::string("no PLACE is given for ") + Quoted(label);
  // Adding a pair that is already present is refused too, by this check first.
  if (const auto taken = PlaceOf(label)) {
    return "the label " + Quoted(label) + " already names " + Shown(*taken);
  }
  if (const auto named = LabelOf(place)) {
    return "the socket " + Shown(place) + " is already named " + Quoted(*named);
  }
  entries.push_back(SocketName{std::move(label), std::move(place)});
  return std::nullopt;
}

SocketNamesResult ParseSocketNames(std::string_view fileName, std::string_view text) {
  SocketNamesResult result;
  // substr stops at the end of the text, so a text shorter than the mark just compares unequal.
  if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
    text.remove_prefix(BYTE_ORDER_MARK.size());
  }
  bool inSection = false;
  std::size_t number = 0;
  // Each label and place with the line that first gave it, for the messages about duplicates.
  std::map<std::string, std::size_t, std::less<>> labelLine;
  std::map<std::string, std::size_t, std::less<>> placeLine;
  // Pairs added before the refused line stay in the result's names; Ok() tells whether the whole
  // text was read.
  const auto refuse = [&](const std::string& reason) {
    result.error = std::string(fileName) + ":" + std::to_string(number) + ": " + reason;
    return result;
  };
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // A last line without \n gives npos, and npos + 1 wraps to 0: nothing would be removed and the
    // loop would not end, hence the separate case.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so the number is the line's place in
    // the file.
    ++number;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line != SECTION) {
        return refuse(Shown(line) + ": only a [sockets] section is read from this file");
      }
      if (inSection) return refuse("[sockets] is given twice");
      inSection = true;
      continue;
    }
    if (!inSection) {
      return refuse("a line outside [sockets]: the LABEL = PLACE lines follow a [sockets] line");
    }
    // The first '=' splits the line, as a label cannot hold one but a place can: "A = x=y" gives
    // label "A" and place "x=y".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return refuse("not a LABEL = PLACE line");
    const std::string_view label = Trimmed(line.substr(0, equals));
    const std::string_view place = Trimmed(line.substr(equals + 1));
    if (auto problem = LabelProblem(label)) return refuse(*problem);
    if (place.empty()) return refuse("no PLACE after " + Quoted(label) + " =");
    if (const auto first = labelLine.find(label); first != labelLine.end()) {
      return refuse("the label " + Quoted(label) + " is given twice (first on line " +
                    std::to_string(first->second) + ")");
    }
    if (const auto first = placeLine.find(place); first != placeLine.end()) {
      return refuse("the socket " + Shown(place) + " is named twice (first on line " +
                    std::to_string(first->second) + ")");
    }
    labelLine.emplace(label, number);
    placeLine.emplace(place, number);
    // The result can be ignored: the checks above have already covered each reason Add has to
    // refuse.
    result.names.Add(std::string(label), std::string(place));
  }
  return result;
}

std::string WithSocketsAdded(std::string_view text, const std::vector<SocketName>& added) {
  std::string out(text);
  // Without this the first line added would run on from an unfinished last line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  const bool hasSection = [&] {
    std::string_view rest = text;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      if (Trimmed(rest.substr(0, end)) == SECTION) return true;
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return false;
  }();
  if (!hasSection) {
    // The header goes only into an empty text; a file that has content but no section gets just
    // the section line.
    if (out.empty()) out += HEADER;
    out += std::string(SECTION) + "\n";
  }
  // The end of the text is still inside [sockets], since the parser accepts no other section after
  // it.
  for (const SocketName& name : added) out += name.label + " = " + name.place + "\n";
  return out;
}

}  // namespace corvel
