// The least any program can do on the writer box's line: the bytes of a
// write or a read of all 128 pages and nothing else. bench/program_bench.py
// times it beside eep on the same simulated line, which tells what the line
// and this machine cost from what eep adds.
//
//   line_reference write PORT   sends 128 pages, each byte after the echo of
//                               the one before, and takes each reply
//   line_reference read PORT    takes 128 pages and acknowledges each
//
// Exit status 0 when all pages went through, 1 otherwise.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int pages = 128;
constexpr int page_frame = 37;  // STX, 2 + 32 characters, ETX, BCC
constexpr int short_frame = 7;  // STX, 2 + 2 characters, ETX, BCC
constexpr int waiting_ms = 1000;
constexpr int first_page_ms = 10000;

int port = -1;

int receive(int wait_ms = waiting_ms) {
    pollfd entry{port, POLLIN, 0};
    std::uint8_t byte = 0;
    if (::poll(&entry, 1, wait_ms) <= 0 || ::read(port, &byte, 1) != 1) return -1;
    return byte;
}

// Each byte waits for its echo.
bool send_frame(const std::uint8_t* frame, int length) {
    for (int i = 0; i < length; ++i) {
        if (::write(port, frame + i, 1) != 1 || receive() < 0) return false;
    }
    return true;
}

// STX, the message in hexadecimal characters, ETX, and the exclusive OR of
// everything after the STX.
int make_frame(const std::uint8_t* message, int count, std::uint8_t* frame) {
    static constexpr char digits[] = "0123456789ABCDEF";
    int n = 0;
    frame[n++] = 0x02;
    for (int i = 0; i <= count; ++i) {
        frame[n++] = static_cast<std::uint8_t>(digits[message[i] >> 4]);
        frame[n++] = static_cast<std::uint8_t>(digits[message[i] & 0x0F]);
    }
    frame[n++] = 0x03;
    std::uint8_t bcc = 0;
    for (int i = 1; i < n; ++i) bcc ^= frame[i];
    frame[n++] = bcc;
    return n;
}

bool write_pages() {
    std::array<std::uint8_t, 17> message{16};
    std::array<std::uint8_t, page_frame> frame{};
    for (int page = 0; page < pages; ++page) {
        message[1] = static_cast<std::uint8_t>(page);
        const int length = make_frame(message.data(), 16, frame.data());
        if (!send_frame(frame.data(), length)) return false;
        for (int i = 0; i < short_frame; ++i)
            if (receive() < 0) return false;
    }
    return true;
}

bool read_pages() {
    const std::uint8_t ack_message[] = {0x01, 0x77};
    std::array<std::uint8_t, short_frame> ack{};
    make_frame(ack_message, 1, ack.data());
    for (int page = 0; page < pages; ++page) {
        if (receive(first_page_ms) != 0x02) return false;
        for (int i = 1; i < page_frame; ++i)
            if (receive() < 0) return false;
        if (!send_frame(ack.data(), short_frame)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fputs("usage: line_reference write|read PORT\n", stderr);
        return 2;
    }
    port = ::open(argv[2], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port < 0) {
        std::perror(argv[2]);
        return 1;
    }
    termios line{};
    ::tcgetattr(port, &line);
    ::cfmakeraw(&line);
    line.c_cflag |= CS8 | PARENB | CSTOPB | CLOCAL | CREAD;
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    ::tcsetattr(port, TCSANOW, &line);
    ::tcflush(port, TCIFLUSH);
    const bool ok = std::strcmp(argv[1], "write") == 0 ? write_pages() : read_pages();
    ::close(port);
    if (!ok) std::fprintf(stderr, "line_reference: the %s did not go through\n", argv[1]);
    return ok ? 0 : 1;
}
