#include "files/open_save.h"

#include "stdpanel/error.h"

namespace eep {

void open_file(std::string_view) { error_panel("Open is not available yet"); }
void save_file() { error_panel("Save is not available yet"); }
void saveas_file() { error_panel("Save As is not available yet"); }

}  // namespace eep
