/*
 * Reads environment variables through getenv; an unset variable comes back as an empty string.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace eep {

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace eep
