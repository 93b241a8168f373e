/*
 * Pairs each plugged place with a label and collects the new pairs. Type holds a label for one
 * plug, NextLabel picks that or a free number, and Plugged records the pair and then drops the
 * typed label, so the plug after it goes back to numbers.
 */
#include "station/socket_learner.h"

#include "profile/shown_text.h"

namespace corvel {

SocketLearner::SocketLearner(SocketNames known) : names(std::move(known)) {}

std::string SocketLearner::NextLabel() const {
  if (typed) return *typed;
  // Counts from 1 at each call, so gaps are filled: with 1, 2 and 4 taken the answer is 3.
  for (unsigned number = 1;; ++number) {
    std::string label = std::to_string(number);
    if (!names.PlaceOf(label)) return label;
  }
}

std::string SocketLearner::Prompt() const {
  return "Plug an adapter into the socket to call \"" + NextLabel() +
         "\" (or type another label for it first; an empty line ends)";
}

std::optional<std::string> SocketLearner::Type(std::string_view label) {
  if (auto problem = LabelProblem(label)) return problem;
  // A refused label leaves one typed earlier in force.
  if (const auto place = names.PlaceOf(label)) {
    return "\"" + std::string(label) + "\" already names " + NameForMessage(*place);
  }
  typed = std::string(label);
  return std::nullopt;
}

SocketLearner::Heard SocketLearner::Plugged(const std::string& place) {
  // Returns before the reset below, so a typed label still waits for the next new socket.
  if (const auto label = names.LabelOf(place)) {
    return Heard{false, NameForMessage(place) + " is already named \"" + *label +
                            "\": not recorded again"};
  }
  std::string label = NextLabel();
  names.Add(label, place);
  learned.push_back(SocketName{label, place});
  typed.reset();
  return Heard{true, label + " = " + NameForMessage(place)};
}

}  // namespace corvel
