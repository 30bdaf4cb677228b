#pragma once
// Whether a prompt of the Prompter is open, and how many have closed: a reading of a peripheral
// that arrived while the operator had a message in front of him is no reading to act on.
#include <QtGlobal>

namespace ui {

class Prompter;

// The prompter that shows the prompts (the installed one, else the default); ui::prompter()
// hands every prompt to it and keeps the count below.
Prompter& installedPrompter();

// Prompts open now (nested ones count each).
int openPrompts();
// Prompts closed since the process started.
quint64 closedPrompts();

}  // namespace ui
