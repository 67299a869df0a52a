// One process, many transfers: the headless write and read open the real
// serial port on the simulator's pseudo-terminal for every transfer, keep a
// backup of every image, and must give back every file descriptor they took,
// whether the transfer went through, failed on a fault or lost its line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "radio/headless_transfer.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "simulator_process.h"
#include "support/deadlines.h"
#include "support/fresh_state.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep {
namespace {

namespace fs = std::filesystem;

// The open descriptors of this process, each with what it refers to.
std::map<int, std::string> open_descriptors() {
    std::map<int, std::string> result;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code link_error;
        result[std::stoi(entry.path().filename().string())] = fs::read_symlink(entry.path(), link_error).string();
    }
    return result;
}

std::string describe(const std::map<int, std::string>& descriptors) {
    std::string text;
    for (const auto& [fd, target] : descriptors) text += std::to_string(fd) + " -> " + target + "\n";
    return text;
}

class TransferDescriptors : public test::fresh_radio_test {
protected:
    test::temporary_home home{"eep-fd"};
    std::string dir = home.plain_path();
    // Faults that end in a time-out end quickly, yet a busy machine must
    // not make a healthy byte time out.
    test::scoped_env timeout{"EEP_SERIAL_TIMEOUT_MS",
                             std::to_string(test::stretched(std::chrono::milliseconds(600)).count()).c_str()};
};

struct transfer_case {
    const char* name;
    std::vector<std::string> simulator_args;  // besides --image and --link
    transfer_direction direction;
    bool succeeds;
    int runs;
};

// 100 transfers in all. A complete write takes longest (every byte waits for
// its answer), a hang-up and a stall cost a time-out each; the rest is quick.
const transfer_case cases[] = {
    {"complete write", {}, transfer_direction::write, true, 3},
    {"complete read", {"--auto-ptt=0"}, transfer_direction::read, true, 25},
    {"write that meets a bad check byte", {"--fault", "bad-bcc", "--fault-page", "2"}, transfer_direction::write,
     false, 20},
    {"read that meets a bad check byte", {"--auto-ptt=0", "--fault", "bad-bcc", "--fault-page", "2"},
     transfer_direction::read, false, 20},
    {"write whose line hangs up", {"--fault", "hangup", "--fault-page", "1"}, transfer_direction::write, false, 5},
    {"read that stalls", {"--auto-ptt=0", "--fault", "stall", "--fault-page", "1"}, transfer_direction::read, false,
     5},
    {"port that is not there", {}, transfer_direction::write, false, 22},
};

TEST_F(TransferDescriptors, HundredTransfersLeaveNoDescriptorOpen) {
    int total = 0;
    for (const transfer_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = dir + "/port";
        std::vector<std::string> args{"--image", dir + "/radio.img", "--link", link};
        args.insert(args.end(), c.simulator_args.begin(), c.simulator_args.end());
        test::simulator_process sim(args);
        const bool missing_port = std::string(c.name) == "port that is not there";
        const port_choice port{"", missing_port ? dir + "/no-such-port" : link};

        const std::map<int, std::string> before = open_descriptors();
        for (int run = 0; run < c.runs; ++run, ++total) {
            std::ostringstream err;
            std::string backup;
            const bool ok = (c.direction == transfer_direction::write
                                 ? headless_write(port, err, progress_style::lines)
                                 : headless_read(port, err, progress_style::lines, backup)) == transfer_end::done;
            ASSERT_EQ(ok, c.succeeds) << "run " << run << ":\n" << err.str();
        }
        const std::map<int, std::string> after = open_descriptors();
        EXPECT_EQ(after.size(), before.size()) << "before:\n" << describe(before) << "after:\n" << describe(after);
    }
    EXPECT_EQ(total, 100);
}

}  // namespace
}  // namespace eep
