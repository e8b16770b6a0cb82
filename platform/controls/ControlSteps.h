#pragma once
// How the test driver and the script reach the controls: a stepper's halves near a label, scrolling
// the top-most scroll or list view, and a pull past its top.

#include <string>

namespace platform {

class ScriptRunner;
class TestDriver;

// Taps the "+" (direction > 0) or "-" half of the stepper nearest to the visible text `label` (to its
// right or below it); with an empty label, of the top-most stepper.
bool tapStepper(TestDriver& driver, const std::string& label, int direction);
// Drags the top-most scroll or list view so its content moves up by `dy` (negative: down), then lets go.
bool scrollBy(TestDriver& driver, double dy);
// Pulls the top-most scroll or list view down past its top and lets go.
bool pullPastTop(TestDriver& driver);

// Script steps: `scroll DY`, `pull`, and `tap + LABEL` / `tap - LABEL` besides the plain `tap TEXT`.
void installControlSteps(ScriptRunner& runner);

}
