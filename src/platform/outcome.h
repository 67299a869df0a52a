// How an operation that can fail went: the one convention of the program's
// fallible operations. Each returns an outcome, ok() or not; a failure
// carries its reason in words, as the messages show it: the system's
// ("Permission denied") or the program's own ("Not a regular file"). What
// the operation makes or finds comes back through a parameter the caller
// passes (the data read, the port opened, the name a file got). Where a
// caller must tell failures apart by more than their words, a struct derived
// from outcome says more (save_outcome: the stage that failed and where old
// contents were kept; port_outcome: the system's error number and the
// device's group).
#pragma once

#include <string>
#include <utility>

namespace eep {

class outcome {
public:
    // Success.
    outcome() = default;
    static outcome failure(std::string reason) { return outcome(std::move(reason)); }
    // A failure for a system error number, in the system's words, led by
    // what it is about when that is given: "/dev/pts/3: Permission denied".
    static outcome system_failure(int error, const std::string& about = "");

    bool ok() const { return !failed_; }
    // Why not; empty on success.
    const std::string& reason() const { return reason_; }

private:
    explicit outcome(std::string reason) : failed_(true), reason_(std::move(reason)) {}

    bool failed_ = false;
    std::string reason_;
};

}  // namespace eep
