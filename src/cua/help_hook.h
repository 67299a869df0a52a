// F1 inside a toolkit control (history panel, menus) calls the help viewer,
// which sits above the toolkit; it reaches the toolkit through this hook.
#pragma once

#include <string_view>

namespace eep {

using help_function = void (*)(std::string_view link);

// Installs the help entry point; returns the previous one.
help_function set_help_hook(help_function function);

// Shows help on link, or does nothing while no help is installed.
void call_help(std::string_view link);

}  // namespace eep
