// The hypertext help viewer and its single entry point. The viewer shows one
// chapter page at a time; following a link opens a new level over the page,
// BackSpace goes back one level exactly where the user left it, Esc closes
// the viewer. F1 help on help, F2 contents, F3 index, F6 search the chapter,
// F7 open another help file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cua/history.h"
#include "platform/keyboard.h"

namespace eep {

// Path of the application's help file; start-up points it at the program's
// own directory.
extern std::string help_file;
// Input history of the file name field of "SELECT HELP FILE".
extern History hfile_history;

// Shows help on link ([file "^"] [chapter] ["%" search], resolved against
// help_file and its contents chapter "*"), until the user leaves; puts back
// the screen, row 24, the cursor and the help chains of a viewer already
// open (help may be asked for from inside the viewer's search panel).
void help_system(std::string_view link);

// Runs one level of the viewer and every level opened from it. Returns the
// key that closed it (Esc or BackSpace), or -1 after an error message.
int help(int depth, std::string_view link, std::string_view current_file, std::string_view current_chapter);

// Draws the page from line top and runs its key loop. On return top, the
// focus position (link_row, link_col) and key (the key that ended the
// loop; 0 before the first run of a level, which marks the search hit)
// describe where the user left. Returns the link to follow, or nullopt for
// Esc and BackSpace.
std::optional<std::string> dialog_help(std::string_view file, long offset, int lines, int& top, int& link_row,
                                       int& link_col, std::optional<int> search_line, std::string_view search,
                                       int& key);

// The "SEARCH" panel. Returns the key that ended it; unless Esc, text gets
// the entered search text.
key_code hsearch_panel(std::string& text);

// Levels that may be open at once, counted over every viewer (a viewer opened
// from another's search or file panel adds its levels to the ones under it).
// Each open level holds its part of the stack, so past this many a new level
// is refused as if memory had run out: "not enough free memory".
inline constexpr int help_level_budget = 100;

// Test seam: the free-memory query consulted before a new level (a link
// followed, or help asked for inside the viewer; free_memory_bytes by
// default); returns the one it replaces.
using free_memory_query = unsigned long (*)();
free_memory_query set_help_free_memory_query(free_memory_query query);

}  // namespace eep
