#pragma once
// The steps the main window runs after a settings window returns OK. They run
// in order; a step that fails (returns false or throws) stops the sequence, and
// the failure goes to the text log with the sequence's name and the step's, so
// nothing after it acts on settings half applied.
#include <QString>
#include <functional>
#include <vector>

namespace qv::mainwin {

struct AfterStep
{
    const char *name;
    std::function<bool()> run;
};

// True when every step ran.
bool runAfterSteps(const QString &sequence, const std::vector<AfterStep> &steps);

} // namespace qv::mainwin
