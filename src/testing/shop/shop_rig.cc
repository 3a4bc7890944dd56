/*
 * Defines the expected gift menu as colour-code text, so that tests share one spelling.
 */
#include "testing/shop/shop_rig.h"

namespace wmbls {

const std::string kOtherSexMenu =
    "      `9(`!1`9) A Romantic Card\r\n"
    "      `9(`!2`9) A Red Rose\r\n"
    "      `9(`!3`9) A Cool Balloon\r\n"
    "      `9(`!4`9) One Dozen Roses\r\n"
    "      `9(`!0`9) Nothing (cancel)\r\n";

}  // namespace wmbls
