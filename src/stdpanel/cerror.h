// The critical error panel: what the user answers when a device refuses a
// file operation (drive not ready, write-protected disk…).
#pragma once

#include <string_view>

namespace eep {

// Asks what to do about a device error. error_code picks the text (0–12;
// any other has none); the high byte of allowed_actions says which answers
// are offered: critical_allow_fail (as Cancel), critical_allow_retry and
// critical_allow_ignore (platform/dos_fs.h). device is not used. Returns
// critical_ignore, critical_retry or critical_fail; never critical_abort.
// When nothing is allowed the panel says so, sounds the alarm when
// beep_errors is set, waits for a key so the user can read it, and ends the
// program (end_program(3)) with the message left on stderr: it never
// returns then.
int cerror_panel(int error_code, int allowed_actions, std::string_view device);

// Makes cerror_panel the platform's critical error handler; start-up calls
// it once.
void install_critical_error_panel();

}  // namespace eep
