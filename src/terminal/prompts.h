// Prompts shared by the screens.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

void PressAnyKey(Visit& visit);
// "Y" or "N"; Enter counts as "Y".
std::string AskYesNo(Visit& visit);
// A white-on-red bar of `width` blanks with the cursor at its start.
void DrawInputField(Visit& visit, int width);
// One line of a counted text file, chosen at random.
std::string PickRandomLine(Visit& visit, const std::string& fileName);

}  // namespace wmbls
