#include "help/help.h"

#include "stdpanel/error.h"

namespace eep {

std::string help_file = "TAVERIN.HLP";

void help_system(std::string_view) { error_panel("Help is not available yet"); }

}  // namespace eep
