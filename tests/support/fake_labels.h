// Labels for the runs' tests: each one made at once with the outcome set, or held until the test
// answers it (never, if the test never does). What every label was made from is kept.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "session/tracker_labels.h"

namespace corvel::testing {

class FakeLabels final : public TrackerLabels {
 public:
  enum class Answers { AtOnce, Held };

  Answers answers = Answers::AtOnce;
  std::string outcome = "written";  // what a label made at once comes to
  std::vector<LabelFacts> made;

  void Make(const LabelFacts& facts, std::function<void(const std::string&)> done) override {
    made.push_back(facts);
    if (answers == Answers::AtOnce) {
      done(outcome);
    } else {
      held.push_back(std::move(done));
    }
  }

  // The held label `index` (in the order they were asked for) comes to `answer` now.
  void Answer(std::size_t index, const std::string& answer) {
    auto done = std::move(held.at(index));
    held.at(index) = nullptr;
    if (done) done(answer);
  }

 private:
  std::vector<std::function<void(const std::string&)>> held;
};

}  // namespace corvel::testing
