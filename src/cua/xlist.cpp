#include "cua/xlist.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace eep {

namespace {

// The frame's top line, kept while the list has the focus so that the title
// gets its two colours back afterwards.
class saved_line {
public:
    saved_line(int y, int x, int width) : y_(y), x_(x), width_(width) {
        cells_.reset(new (std::nothrow) screen_element[static_cast<std::size_t>(std::max(width, 1))]);
        if (!cells_) tcua_assertfail(library_banner, "XLIST", __LINE__);
        for (int i = 0; i < width_; ++i)
            if (on_screen(x_ + i)) cells_[i] = screen[y_ * screen_columns + x_ + i];
    }

    void restore() const {
        for (int i = 0; i < width_; ++i)
            if (on_screen(x_ + i)) put_char(y_, x_ + i, cells_[i].ch, cells_[i].attr);
    }

private:
    bool on_screen(int x) const {
        return screen != nullptr && y_ >= 0 && y_ < screen_rows && x >= 0 && x < screen_columns;
    }

    int y_, x_, width_;
    std::unique_ptr<screen_element[]> cells_;
};

void set_line_attributes(int y, int x, int width, std::uint8_t attr) { put_area(y, x, 1, width, 2, 0, attr); }

}  // namespace

Xlist create_xlist(Dialog dialog, int y, int x, int height, int width, std::string_view title,
                   const std::string* list, int count, int* start, int* element_selected, std::string_view initial) {
    const std::uint8_t body = color_data.not_select_color;
    remove_window(create_window(dialog->win->y + y, dialog->win->x + x, height, width, body,
                                color_data.checkbox_bold_color, body, title, 0, 1, 1, 1, 0));
    return create_list(dialog, y + 1, x, height - 2, width, list, count, start, element_selected, initial);
}

// The list's window is exactly the frame, so its first and last lines are the
// frame's top and bottom lines.
key_code dialog_xlist(Xlist xlist) {
    const Window frame = xlist->win;
    const int top = frame->y;
    const int bottom = frame->y + frame->height - 1;

    const saved_line title(top, frame->x, frame->width);
    set_line_attributes(top, frame->x, frame->width, color_data.checkbox_bold_color);
    set_line_attributes(bottom, frame->x, frame->width, color_data.checkbox_bold_color);

    const key_code key = dialog_list(xlist);

    title.restore();
    set_line_attributes(bottom, frame->x, frame->width, color_data.not_select_color);
    return key;
}

void remove_xlist(Xlist xlist) { remove_list(xlist); }

}  // namespace eep
