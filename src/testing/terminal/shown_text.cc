/*
 * Defines the prompt texts that tests expect and converts colour codes as the module's own
 * converter does.
 */
#include "testing/terminal/shown_text.h"

namespace wmbls {

const std::string kAnyKeyPrompt =
    std::string(24, ' ') + "`%\xAE`7\xAE`8\xAEPresS AnY KeY To ContinuE\xAF`7\xAF`%\xAF";
const std::string kAfterAnyKey = "`7" + std::string(35, '\b') + "\r\n";

std::string Ansi(const std::string& colourText) { return ConvertColourCodes(colourText); }

}  // namespace wmbls
