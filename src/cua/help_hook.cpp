/*
 * Keeps the single installed help entry point in file-local state; call_help forwards to it only
 * while one is set.
 */
#include "cua/help_hook.h"

namespace eep {

namespace {
help_function current_help = nullptr;
}

help_function set_help_hook(help_function function) {
    help_function previous = current_help;
    current_help = function;
    return previous;
}

void call_help(std::string_view link) {
    if (current_help != nullptr) current_help(link);
}

}  // namespace eep
