/*
 * Builds failures from system error numbers, worded by strerror, led by their subject.
 */
#include "platform/outcome.h"

#include <cstring>

namespace eep {

outcome outcome::system_failure(int error, const std::string& about) {
    return failure(about.empty() ? std::string(std::strerror(error)) : about + ": " + std::strerror(error));
}

}  // namespace eep
