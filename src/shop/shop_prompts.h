// Texts and questions that several of the shop's screens share.
#pragma once

#include <initializer_list>
#include <string>

namespace wmbls {

struct Visit;

// Shows each text followed by a line break.
void ShowLines(Visit& visit, std::initializer_list<std::string> lines);

// Asks for a full or partial name in an input field and offers the
// matching players: the confirmed name (foundPlayer then describes it), or
// empty text when the caller typed only blanks or confirmed nobody.
std::string AskForPlayer(Visit& visit, const std::string& question);

}  // namespace wmbls
