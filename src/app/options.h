// The radio option panels of the Options menu.
#pragma once

namespace eep {

// First visible and selected rows of the call-channel and send-range lists,
// 1-based; kept between openings.
extern int call_start;
extern int call_select;
extern int band_start;
extern int band_select;

// Chooses the writer box's port; on OK sets com_port, rewrites "EEP.CFG" and
// updates the STATUS box.
void com_port_panel();
void call_option();
void band_option();

}  // namespace eep
