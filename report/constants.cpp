/*
 * Puts the two build-time addresses behind functions for report links.
 */
#include "report/constants.h"

namespace report {

std::string_view home_page_address() { return VELMORA_HOME_URL; }
std::string_view product_page_address() { return VELMORA_PRODUCT_URL; }

}  // namespace report
