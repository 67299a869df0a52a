// Stands in for the help viewer in tests of the program's panels: it keeps
// the links asked for, shows a line naming the link and waits for a key, as
// the viewer would, and gives the screen back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cua/screen.h"
#include "cua/window.h"

namespace eep::test {

inline constexpr std::string_view help_shown = "Help viewer on ";

inline std::vector<std::string>& help_links() {
    static std::vector<std::string> links;
    return links;
}

inline void help_stand_in(std::string_view link) {
    help_links().emplace_back(link);
    screen_element* saved = get_screen(12, 0, 1, screen_columns);
    put_part_text(12, 0, std::string(help_shown) + std::string(link), screen_columns, 0x07, ' ');
    my_getch();
    put_screen(saved, 12, 0, 1, screen_columns);
    free_screen(saved);
}

}  // namespace eep::test
