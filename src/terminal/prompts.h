// Prompts shared by the screens.
#pragma once

#include <string>

namespace wmbls {

class Disk;
class RandomSource;
struct CallerLine;

void PressAnyKey(CallerLine& line);
// "Y" or "N"; Enter counts as "Y".
std::string AskYesNo(CallerLine& line);
// A white-on-red bar of `width` blanks with the cursor at its start.
void DrawInputField(CallerLine& line, int width);
// One line of a counted text file, chosen at random. The error context
// names `directory`; the file is opened in `openIn` when given (the same
// directory as the command line spelt it).
std::string PickRandomLine(Disk& disk, RandomSource& random, const std::string& directory,
                           const std::string& fileName, const std::string& openIn = "");

}  // namespace wmbls
