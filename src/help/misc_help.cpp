#include "help/misc_help.h"

#include <algorithm>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "cua/window.h"
#include "help/help.h"
#include "platform/dos_fs.h"
#include "platform/text.h"

namespace eep {

std::string help_global_file = "HELP.GLB";
global_entry* global_list = nullptr;
link_node* start_link = nullptr;
link_node* end_link = nullptr;

namespace {

constexpr const char* module_name = "MISCHELP";
constexpr char form_feed = '\x0C';
constexpr char ctrl_z = '\x1A';
constexpr std::size_t npos = std::string_view::npos;

// Text mode as the files were written for it: Ctrl-Z ends the file and
// CR LF is one line end.
std::string text_mode(std::string data) {
    if (const std::size_t end = data.find(ctrl_z); end != std::string::npos) data.resize(end);
    std::string text;
    text.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) text.push_back(data[i]);
    return text;
}

// ---- Link texts ----

// The file part of a link: what it lacks comes from the application's
// help file.
std::string resolve_help_path(std::string_view token) {
    dos_path_parts parts = dos_fnsplit(token);
    const dos_path_parts base = dos_fnsplit(help_file);
    if (parts.drive.empty() && parts.dir.empty()) {
        parts.drive = base.drive;
        parts.dir = base.dir;
    }
    if (parts.name.empty()) parts.name = base.name;
    if (parts.ext.empty()) parts.ext = base.ext;
    return cut_to(dos_fnmerge(parts), help_path_max);
}

// ---- Chapter lookup ----

// Whether line is the heading of chapter: form feed, the name, then a
// space or the line end.
bool is_heading_of(std::string_view line, std::string_view chapter) {
    if (line.empty() || line[0] != form_feed) return false;
    line.remove_prefix(1);
    if (line.substr(0, chapter.size()) != chapter) return false;
    return line.size() == chapter.size() || line[chapter.size()] == ' ';
}

bool is_heading(std::string_view line) { return !line.empty() && line[0] == form_feed; }

// Position after a global reference whose "^G" ends before pos: after the
// closing quote of its name, or after its "-" and width when no quoted name
// follows (the renderer shows what comes next); npos when the name runs to
// the line end, which hides the rest of the line.
std::size_t past_global_reference(std::string_view line, std::size_t pos) {
    if (pos < line.size() && line[pos] == '-') ++pos;
    while (pos < line.size() && is_digit(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '"') return pos;
    const std::size_t close = line.find('"', pos + 1);
    return close == npos ? npos : close + 1;
}

// Whether search shows on the line: link targets ("@" up to "[") and the
// names of global references ("^G" up to the closing quote) are not what
// the reader sees, so they are stepped over.
bool line_holds(std::string_view line, std::string_view search) {
    if (search.size() > line.size()) return false;
    const std::size_t last = line.size() - search.size();
    std::size_t i = 0;
    while (i <= last) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '@' && next == '@') {
            i += 2;
        } else if (c == '@') {
            const std::size_t open = line.find('[', i + 1);
            if (open == npos) return false;
            i = open + 1;
        } else if (c == '^' && next == 'G') {
            i = past_global_reference(line, i + 2);
            if (i == npos) return false;
        } else if (c == '^') {
            i += 1;
        } else if (same_ignoring_case(line.substr(i, search.size()), search)) {
            return true;
        } else {
            i += 1;
        }
    }
    return false;
}

// Shows " WORKING " on the frame while a chapter is looked up and puts the
// cells back afterwards.
class working_indicator {
public:
    working_indicator() : saved_(get_screen(0, 69, 1, 9)) {
        put_text(0, 69, " WORKING ", color_data.working_color, color_data.working_color);
    }
    ~working_indicator() {
        if (saved_ == nullptr) return;
        put_screen(saved_, 0, 69, 1, 9);
        free_screen(saved_);
    }
    working_indicator(const working_indicator&) = delete;
    working_indicator& operator=(const working_indicator&) = delete;

private:
    screen_element* saved_;
};

// ---- Global definitions ----

// The field that starts at pos, up to the next ",", and pos moved past the
// run of commas after it.
std::string_view next_field(std::string_view line, std::size_t& pos) {
    const std::size_t end = std::min(line.find(',', pos), line.size());
    std::string_view field = line.substr(pos, end - pos);
    pos = std::min(line.find_first_not_of(',', end), line.size());
    return field;
}

// Name, type and value of a definitions line; false for a line lacking any
// of them, which is skipped.
bool split_definition(std::string_view line, global_entry& entry) {
    std::size_t pos = 0;
    const std::string_view name = next_field(line, pos);
    const std::string_view type = next_field(line, pos);
    const std::string_view value = line.substr(pos);
    if (name.empty() || type.empty() || value.empty()) return false;
    entry.name = name;
    entry.type = type[0];
    entry.value = value;
    return true;
}

// The line numbers given to memory_guarded here and in create_link_node are
// part of the help system's messages, not lines of this file.
void add_definition(std::string_view line) {
    memory_guarded(help_banner, module_name, 182, [line] {
        auto* entry = new global_entry;
        if (!split_definition(line, *entry)) {
            delete entry;
            return;
        }
        entry->next = global_list;
        global_list = entry;
    });
}

}  // namespace

// ---- Help files ----

bool open_help_file(std::string_view path, help_stream& stream) {
    std::string data;
    if (path.empty() || !dos_read_file(path, data).ok()) return false;
    stream = help_stream{};
    stream.text = text_mode(std::move(data));
    return true;
}

bool seek_help_stream(help_stream& stream, long offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > stream.text.size()) return false;
    stream.pos = static_cast<std::size_t>(offset);
    stream.piece = 0;
    stream.pushed = -1;
    return true;
}

int help_stream_get(help_stream& stream) {
    if (stream.pushed >= 0) {
        const int ch = stream.pushed;
        stream.pushed = -1;
        return ch;
    }
    if (stream.pos >= stream.text.size()) return -1;
    const char c = stream.text[stream.pos];
    // A full piece ends its line here, whether or not the file does.
    if (stream.piece == help_line_max && c != '\n') {
        stream.piece = 0;
        return '\n';
    }
    ++stream.pos;
    stream.piece = c == '\n' ? 0 : stream.piece + 1;
    return static_cast<unsigned char>(c);
}

void help_stream_unget(help_stream& stream, int ch) {
    if (ch >= 0) stream.pushed = ch;
}

long help_stream_tell(const help_stream& stream) { return static_cast<long>(stream.pos); }

std::optional<std::string> read_help_line(help_stream& stream) {
    std::string line;
    int ch = help_stream_get(stream);
    if (ch < 0) return std::nullopt;
    for (; ch >= 0 && ch != '\n'; ch = help_stream_get(stream)) line.push_back(static_cast<char>(ch));
    return line;
}

// ---- Link texts ----

void split_hypertext_link(std::string_view link, std::string& file, std::string& chapter, std::string& search,
                          std::string_view current_file, std::string_view current_chapter) {
    file = cut_to(std::string(current_file), help_path_max);
    chapter.clear();
    search.clear();
    std::string token;
    for (const char c : link) {
        if (c == '^') {
            file = resolve_help_path(token);
            token.clear();
        } else if (c == '%') {
            chapter = cut_to(token.empty() ? std::string(current_chapter) : token, help_chapter_max);
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    if (!token.empty()) {
        if (chapter.empty())
            chapter = cut_to(token, help_chapter_max);
        else
            search = cut_to(token, help_search_max);
    }
    if (chapter.empty()) chapter = cut_to(std::string(current_chapter), help_chapter_max);
}

// ---- Chapter lookup ----

int get_help_info(std::string_view file, std::string_view chapter, std::string_view search, std::string& title,
                  long& offset, int& lines, std::optional<int>& search_line) {
    help_stream stream;
    if (!open_help_file(file, stream)) return -1;
    working_indicator working;
    search_line.reset();

    std::string heading;
    for (;;) {
        std::optional<std::string> line = read_help_line(stream);
        if (!line) return 0;
        if (is_heading_of(*line, chapter)) {
            heading = std::move(*line);
            break;
        }
    }

    offset = help_stream_tell(stream);
    if (heading.size() >= chapter.size() + 2) title = cut_to(heading.substr(chapter.size() + 2), help_title_max);

    lines = 0;
    for (;;) {
        std::optional<std::string> line = read_help_line(stream);
        if (!line || is_heading(*line)) break;
        if (!search.empty() && !search_line && line_holds(*line, search)) search_line = lines;
        ++lines;
    }
    return 1;
}

// ---- Global definitions ----

void load_help_global_file() {
    std::string data;
    if (!dos_read_file(help_global_file, data).ok()) return;
    const std::string text = text_mode(std::move(data));
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        add_definition(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

void unload_help_global_file() {
    destory_global_chain(global_list);
    global_list = nullptr;
}

std::optional<std::string> get_global(std::string_view name) {
    for (const global_entry* entry = global_list; entry != nullptr; entry = entry->next)
        if (entry->name == name) return entry->value;
    return std::nullopt;
}

void destory_global_chain(global_entry* entry) {
    while (entry != nullptr) {
        global_entry* next = entry->next;
        delete entry;
        entry = next;
    }
}

// ---- Link chain ----

link_node* create_link_node(std::string_view target, int row, int col, int width, int quick_key) {
    link_node* node = memory_guarded(help_banner, module_name, 236, [&] {
        return new link_node{std::string(target), row, col, width, quick_key, end_link, nullptr};
    });
    if (end_link != nullptr)
        end_link->next = node;
    else
        start_link = node;
    end_link = node;
    return node;
}

void destroy_link_chain(link_node* node) {
    if (node != nullptr && node->prev != nullptr) node->prev->next = nullptr;
    while (node != nullptr) {
        link_node* next = node->next;
        delete node;
        node = next;
    }
}

link_node* position_link_node(int row, int col) {
    for (link_node* node = start_link; node != nullptr; node = node->next)
        if (node->row >= row && node->col >= col) return node;
    return nullptr;
}

link_node* find_link_node(int row, int col) {
    link_node* node = position_link_node(row, col);
    return node != nullptr && node->row == row && node->col == col ? node : nullptr;
}

link_node* find_link_node_below(int row, int col) {
    if (link_node* node = find_link_node(row + 1, col)) return node;
    if (link_node* node = find_link_node(row + 2, col)) return node;
    link_node* here = find_link_node(row, col);
    return here != nullptr ? here->next : nullptr;
}

link_node* find_link_node_above(int row, int col) {
    if (link_node* node = find_link_node(row - 1, col)) return node;
    if (link_node* node = find_link_node(row - 2, col)) return node;
    link_node* here = find_link_node(row, col);
    return here != nullptr ? here->prev : nullptr;
}

link_node* quick_key_link_node(int key) {
    if (key == 0) return nullptr;
    for (link_node* node = start_link; node != nullptr; node = node->next)
        if (node->quick_key == key) return node;
    return nullptr;
}

}  // namespace eep
