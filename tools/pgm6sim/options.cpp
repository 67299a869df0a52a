/*
 * Turns the command-line arguments into sim_options. A parser walks the arguments in order, splits
 * "--name=value" forms and dispatches each name. Flags take no value, --auto-ptt takes one only
 * after '=', and the other options take it inline or from the next argument. The first error stops
 * the walk. A later occurrence of an option replaces an earlier one, and the caller's options are
 * written only when the whole line parsed.
 */
#include "pgm6sim/options.h"

#include <charconv>
#include <cmath>

namespace eep::sim {

namespace {

constexpr std::string_view usage = R"(usage: pgm6sim [OPTION]...
Behaves as the PGM-6 writer box with a QM-358 attached, on a pseudo-terminal
whose path it prints on stdout.

  --image FILE         the radio's memory, loaded at start (created blank if
                       missing) and saved after every write
  --link PATH          make PATH a symbolic link to the pseudo-terminal
  --ptt-after SECONDS  press the radio's PTT once, SECONDS after the start
  --auto-ptt[=MS]      press PTT by itself whenever the port has been opened
                       and the PC then stays silent for MS milliseconds
                       (1500 when not given)
  --wire-time          take as long as 9600 baud 8E2 would, 12 bit times a byte
  --fault KIND         inject a fault: lost-byte, bad-bcc, zero-count,
                       two-data-bytes, stall, hangup or bad-cell (a written
                       page is kept with one bit wrong)
  --fault-page N       the page (0-127) where the fault strikes (default 0)
  --quiet, --verbose   less or more logging on stderr
  --help               this text

The PTT is also pressed by SIGUSR1 and by the line "ptt" on stdin; the line
"quit" ends the program.
)";

// The whole text must be digits with an optional leading minus, so "12x" and " 12" fail, while
// "-1" parses and is left to the caller's range check.
bool parse_count(std::string_view text, long long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Decimal seconds such as "2.5" become 2.5 s in the clock's own duration; NaN, infinity, negative
// values and more than 1e6 seconds are refused.
bool parse_seconds(std::string_view text, duration& value) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 1e6)
        return false;
    value = std::chrono::duration_cast<duration>(std::chrono::duration<double>(seconds));
    return true;
}

class parser {
public:
    explicit parser(std::span<const std::string_view> args) : args_(args) {}

    outcome run(sim_options& options) {
        bool fault_page_given = false;
        while (next_ < args_.size() && error_.empty()) {
            std::string_view arg = args_[next_++];
            std::optional<std::string_view> inline_value;
            // Only arguments beginning with "--" are split, at their first '=': "--image=a=b"
            // gives the name "--image" and the value "a=b".
            if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
                inline_value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
            // Recorded here and checked after the loop, so --fault may come before or after
            // --fault-page.
            if (arg == "--fault-page") fault_page_given = true;
            option(arg, inline_value);
        }
        if (error_.empty() && fault_page_given && options_.fault.kind == fault_kind::none)
            error_ = "--fault-page needs --fault";
        if (!error_.empty()) return outcome::failure(error_);
        // Options are copied out only on success, which is how a usage error leaves the caller's
        // options untouched.
        options = options_;
        return {};
    }

private:
    void option(std::string_view name, std::optional<std::string_view> inline_value) {
        if (name == "--help") return flag(inline_value, [this] { options_.help = true; });
        if (name == "--quiet") return flag(inline_value, [this] { options_.log = verbosity::quiet; });
        if (name == "--verbose") return flag(inline_value, [this] { options_.log = verbosity::verbose; });
        if (name == "--wire-time") return flag(inline_value, [this] { options_.wire_time = true; });
        if (name == "--auto-ptt") return auto_ptt(inline_value);
        // An inline value wins; otherwise the next argument is consumed. An unknown name with an
        // inline value falls through to the error below without consuming anything.
        std::optional<std::string_view> value = inline_value ? inline_value : take_value(name);
        if (!value) return;
        if (name == "--image") return text(*value, options_.image_path, name);
        if (name == "--link") return text(*value, options_.link_path, name);
        if (name == "--ptt-after") return ptt_after(*value);
        if (name == "--fault") return fault(*value);
        if (name == "--fault-page") return fault_page(*value);
        error_ = "unknown option " + std::string(name);
    }

    template <typename Set>
    void flag(std::optional<std::string_view> inline_value, Set set) {
        // "--help=1" is refused rather than read as true.
        if (inline_value) {
            error_ = "an option without a value was given one";
            return;
        }
        set();
    }

    std::optional<std::string_view> take_value(std::string_view name) {
        // The name is checked before anything is consumed, so "--imag x" reports the misspelt
        // option and leaves "x" alone.
        if (!known_value_option(name)) {
            error_ = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (next_ >= args_.size()) {
            error_ = std::string(name) + " needs a value";
            return std::nullopt;
        }
        return args_[next_++];
    }

    static bool known_value_option(std::string_view name) {
        for (std::string_view known : {"--image", "--link", "--ptt-after", "--fault", "--fault-page"})
            if (name == known) return true;
        return false;
    }

    void text(std::string_view value, std::optional<std::string>& target, std::string_view name) {
        // "--image=" reaches here with an empty value and is refused.
        if (value.empty()) {
            error_ = std::string(name) + " needs a value";
            return;
        }
        target = std::string(value);
    }

    void auto_ptt(std::optional<std::string_view> value) {
        // Without '=' the default of 1500 ms applies, so "--auto-ptt 2000" sets 1500 and then
        // fails on "2000" as an unknown option. Values run from 0 to 3,600,000 ms.
        long long ms = default_auto_ptt.count();
        if (value && (!parse_count(*value, ms) || ms < 0 || ms > 3'600'000)) {
            error_ = "--auto-ptt takes milliseconds, as in --auto-ptt=1500";
            return;
        }
        options_.auto_ptt = milliseconds(ms);
    }

    void ptt_after(std::string_view value) {
        duration delay{};
        if (!parse_seconds(value, delay)) {
            error_ = "--ptt-after takes seconds, as in --ptt-after 2.5";
            return;
        }
        options_.ptt_after = delay;
    }

    void fault(std::string_view value) {
        std::optional<fault_kind> kind = fault_from_name(value);
        if (!kind) {
            // fault_from_name decides which names are accepted; the list here is only part of the
            // message.
            error_ = "unknown fault " + std::string(value) +
                     " (lost-byte, bad-bcc, zero-count, two-data-bytes, stall, hangup, bad-cell)";
            return;
        }
        options_.fault.kind = *kind;
    }

    void fault_page(std::string_view value) {
        long long page = 0;
        // The page must lie below page_count, so "-1" fails here as well as any page past the
        // last.
        if (!parse_count(value, page) || page < 0 || page >= static_cast<long long>(page_count)) {
            error_ = "--fault-page takes a page from 0 to 127";
            return;
        }
        options_.fault.page = static_cast<std::size_t>(page);
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    sim_options options_;
    std::string error_;
};

}  // namespace

outcome parse_options(std::span<const std::string_view> args, sim_options& options) {
    // A fresh parser for each call, so no state from an earlier call carries over.
    return parser(args).run(options);
}

// A view of the constant text, valid for the life of the program.
std::string_view usage_text() { return usage; }

}  // namespace eep::sim
