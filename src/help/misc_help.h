// MISCHELP: the help file as the viewer sees it — link texts resolved to a
// file, a chapter and a search text; chapters looked up by name; the global
// definitions of "HELP.GLB"; and the chain of links of the page on the screen
// with the queries the viewer moves the focus by.
//
// A help file is code page 437 text read in text mode (CR LF or LF end a
// line, Ctrl-Z ends the file). A chapter starts at a line whose first byte is
// a form feed followed by the chapter name, then the line end or a separator
// and the chapter title. Lines are taken in pieces of at most 254 characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eep {

// Limits on the content of a resolved link and of a chapter title.
inline constexpr std::size_t help_path_max = 79;
inline constexpr std::size_t help_chapter_max = 21;
inline constexpr std::size_t help_search_max = 81;
inline constexpr std::size_t help_title_max = 80;
// The longest piece of a line the reader takes at once.
inline constexpr std::size_t help_line_max = 254;

// ------------------------------------------------------------ help files

// A help file read whole, in text mode, with a read position. Both the
// chapter lookup and the renderer read it through help_stream_get, so a line
// longer than help_line_max characters is several lines for both alike.
struct help_stream {
    std::string text;
    std::size_t pos = 0;
    std::size_t piece = 0;  // characters taken of the current line piece
    int pushed = -1;        // a character given back, or -1
};

// Reads the help file named by a DOS-style path into stream (position 0);
// false when it cannot be read or is not a regular file.
bool open_help_file(std::string_view path, help_stream& stream);

// Moves to text position offset, forgetting anything given back; false when
// the offset lies beyond the end.
bool seek_help_stream(help_stream& stream, long offset);

// The next character, '\n' at the end of each line piece, -1 at the end.
int help_stream_get(help_stream& stream);
// Gives one character back to be read again (nothing for -1).
void help_stream_unget(help_stream& stream, int ch);
// Text position of the next character read from the file itself.
long help_stream_tell(const help_stream& stream);

// The next line piece without its line end; nullopt at the end.
std::optional<std::string> read_help_line(help_stream& stream);

// ------------------------------------------------------------- link texts

// Resolves a link text, [file "^"] [chapter] ["%" search], against the page
// that holds it. A file part lacking a drive and directory, a name or an
// extension takes them from help_file; without a "^" the file is
// current_file; an empty chapter is current_chapter. Results are cut to
// help_path_max, help_chapter_max and help_search_max characters.
void split_hypertext_link(std::string_view link, std::string& file, std::string& chapter, std::string& search,
                          std::string_view current_file, std::string_view current_chapter);

// ---------------------------------------------------------- chapter lookup

// Looks chapter up in file, showing " WORKING " at row 0, columns 69-77
// meanwhile. Returns -1 when the file cannot be opened, 0 when the chapter is
// not in it, 1 when found: then offset is the stream position of the
// chapter's first text line, lines the number of its text lines, title its
// title (left as it was when the heading has none) and search_line the line
// (from 0) of the first occurrence of search outside link targets and
// global names, case ignored (nullopt when search is empty or absent).
int get_help_info(std::string_view file, std::string_view chapter, std::string_view search, std::string& title,
                  long& offset, int& lines, std::optional<int>& search_line);

// ------------------------------------------------------ global definitions

struct global_entry {
    std::string name;
    char type = 0;
    std::string value;
    global_entry* next = nullptr;
};

// The definitions file, opened relative to the current directory.
extern std::string help_global_file;
// Head of the definition chain; the last definition read is at the front.
extern global_entry* global_list;

void load_help_global_file();
void unload_help_global_file();
// The value of the first definition named name exactly, or nullopt.
std::optional<std::string> get_global(std::string_view name);
// Frees entry and every entry after it.
void destory_global_chain(global_entry* entry);

// -------------------------------------------------------------- link chain

struct link_node {
    std::string target;  // the link text between "@" and "["
    int row = 0;         // screen position of the first character shown
    int col = 0;
    int width = 1;       // columns the shown text covers
    int quick_key = 0;   // upper-case character after "[!", or 0
    link_node* prev = nullptr;
    link_node* next = nullptr;
};

// The links of the page on the screen, in reading order.
extern link_node* start_link;
extern link_node* end_link;

// Appends a new node to the chain and returns it.
link_node* create_link_node(std::string_view target, int row, int col, int width, int quick_key);
// Frees node and every node after it; the caller resets start_link and
// end_link.
void destroy_link_chain(link_node* node);

// The first node in chain order at or after row and at or after col.
link_node* position_link_node(int row, int col);
// The node position_link_node gives, only when it stands exactly at (row, col).
link_node* find_link_node(int row, int col);
// The link one or two rows below (row, col) in the same column, else the
// node after the one at (row, col), else null.
link_node* find_link_node_below(int row, int col);
// The link one or two rows above (row, col) in the same column, else the
// node before the one at (row, col), else null.
link_node* find_link_node_above(int row, int col);
// The first node whose quick key is key.
link_node* quick_key_link_node(int key);

}  // namespace eep
