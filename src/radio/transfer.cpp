#include "radio/transfer.h"

#include "stdpanel/error.h"

namespace eep {

void write_all() { error_panel("Write is not available yet"); }
void read_all() { error_panel("Read is not available yet"); }

}  // namespace eep
