#include "cua/string_field.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>

namespace eep {

namespace {

constexpr std::uint8_t rest_fill = 0xF9;     // ∙ after the text at rest
constexpr std::uint8_t editing_fill = 0xB0;  // ░ after the text while editing
constexpr std::uint8_t down_arrow = 0x19;

enum class edit_key { left, right, home, end, backspace, del, insert, down, up, other };

// Every handled key that types nothing; as the first key these keep the text.
edit_key classify(key_code key) {
    switch (key) {
    case key::left: case key::grey_left: return edit_key::left;
    case key::right: case key::grey_right: return edit_key::right;
    case key::home: case key::grey_home: return edit_key::home;
    case key::end: case key::grey_end: return edit_key::end;
    case key::backspace: return edit_key::backspace;
    case key::del: case key::keypad_del: return edit_key::del;
    case key::insert: case key::keypad_insert: return edit_key::insert;
    case key::down: case key::grey_down: return edit_key::down;
    case key::up: case key::grey_up: return edit_key::up;
    default: return edit_key::other;
    }
}

bool is_critical(key_code key) { return is_member(key, critical_key_list, critical_key_count) != 0; }

unsigned insert_state_cursor() {
    const video_data_record& adapter = video_data[video_adapter];
    return insert_status != 0 ? adapter.insert_cursor : adapter.overwrite_cursor;
}

// One field being edited. p is the cursor's position in the text, o the
// first visible character and c = p - o the cursor's cell in the view.
class field_editor {
public:
    field_editor(int y, int x, int view_size, std::string& text, int field_size)
        : y_(y), x_(x), view_(std::max(view_size, 1)), text_(text), size_(field_size) {}

    // Starts an editing pass and returns its first key.
    key_code first_key() {
        p_ = o_ = c_ = 0;
        my_setcursor(insert_state_cursor());
        if (static_cast<int>(text_.size()) > size_) text_.resize(std::max(size_, 0));
        put_part_text(y_, x_, text_, view_, color_data.menu_highlight_color, ' ');
        return my_getch_at(y_, x_);
    }

    // The first-key rule: a typed character replaces the old text, an
    // editing key keeps it.
    void take_first_key(key_code key) {
        if (classify(key) == edit_key::other) text_.clear();
    }

    // Acts on keys until a critical key, which it returns; nothing when the
    // down-key function changed the text and a new pass must start.
    std::optional<key_code> edit(key_code key, History history, down_key_handler down_key_function) {
        while (!is_critical(key)) {
            bool changed = act(key, history, down_key_function);
            show_editing();
            if (changed) return std::nullopt;
            key = my_getch_at(y_, x_ + c_);
        }
        return key;
    }

    void show_at_rest() { put_part_text(y_, x_, text_, view_, color_data.menu_bold_color, rest_fill); }

private:
    // A full field holds size_ characters but its length counts one less, so
    // that the cursor can reach the last character and no further.
    int length() const { return std::max(0, std::min(static_cast<int>(text_.size()), size_ - 1)); }

    bool act(key_code key, History history, down_key_handler down_key_function) {
        switch (classify(key)) {
        case edit_key::left: move_left(); break;
        case edit_key::right: move_right(); break;
        case edit_key::home: p_ = o_ = c_ = 0; break;
        case edit_key::end: move_end(); break;
        case edit_key::backspace:
            if (p_ > 0) {
                move_left();
                erase();
            }
            break;
        case edit_key::del: erase(); break;
        case edit_key::insert: toggle_insert(); break;
        case edit_key::down:
            return down_key_function != nullptr && down_key_function(text_, size_, history) != 0;
        case edit_key::up: break;
        case edit_key::other:
            if (my_isprint(key)) type(static_cast<char>(toasc(key)));
            break;
        }
        return false;
    }

    void move_left() {
        if (p_ == 0) return;
        --p_;
        if (c_ == 0) --o_; else --c_;
    }

    void move_right() {
        if (p_ >= length()) return;
        ++p_;
        if (c_ == view_ - 1) ++o_; else ++c_;
    }

    void move_end() {
        int len = length();
        if (o_ + view_ > len) {
            c_ = len - o_;
        } else {
            o_ = len - view_ + 1;
            c_ = view_ - 1;
        }
        p_ = len;
    }

    void erase() {
        if (p_ < static_cast<int>(text_.size())) text_.erase(static_cast<std::size_t>(p_), 1);
    }

    void toggle_insert() {
        insert_status = insert_status != 0 ? 0 : 1;
        my_setcursor(insert_state_cursor());
    }

    // At the last position the cursor stays, so further characters keep
    // replacing the last one.
    void type(char ch) {
        if (size_ < 1) return;
        auto at = static_cast<std::size_t>(p_);
        if (insert_status != 0 && p_ < length()) {
            text_.insert(at, 1, ch);
            if (static_cast<int>(text_.size()) > size_) text_.resize(static_cast<std::size_t>(size_));
        } else if (at < text_.size()) {
            text_[at] = ch;
        } else {
            text_.push_back(ch);
        }
        if (p_ < size_ - 1) move_right();
    }

    void show_editing() {
        std::string_view visible(text_);
        visible.remove_prefix(std::min(static_cast<std::size_t>(o_), visible.size()));
        put_part_text(y_, x_, visible, view_, color_data.menu_highlight_color, editing_fill);
    }

    int y_;
    int x_;
    int view_;
    std::string& text_;
    int size_;
    int p_ = 0;
    int o_ = 0;
    int c_ = 0;
};

bool shows_history_marker(down_key_handler function, History history) {
    return function == history_panel && history != nullptr;
}

// Three cells that look like a small button: the arrow on the button face,
// half blocks in the face colour on the dialog background.
void put_down_key_marker(String string) {
    if (string->down_key_function == nullptr) return;
    std::uint8_t arrow = color_data.button_key_color;
    if (shows_history_marker(string->down_key_function, string->history)) {
        auto sides = static_cast<std::uint8_t>(((arrow & 0x70) >> 4) | (color_data.menu_text_color & 0x70));
        put_text(string->y, string->x + string->view_size, "|\xDE|\x19|\xDD|", arrow, sides);
    } else {
        put_char(string->y, string->x + string->view_size + 1, down_arrow, arrow);
    }
}

void put_string_help_line(String string) {
    put_area(24, 0, 1, 80, 3, ' ', color_data.fkey_labels_color);
    put_text(24, 0, "|STRING INPUT:| Next field<TAB>, Previous<ShftTAB>", color_data.fkey_labels_color,
             color_data.fkey_numbers_color);
    if (string->down_key_function == nullptr) return;
    std::string_view more = shows_history_marker(string->down_key_function, string->history)
                                ? ", History list<\x19>"
                                : ", Support<\x19>";
    put_text(24, 48, more, color_data.fkey_labels_color, color_data.fkey_labels_color);
}

}  // namespace

String create_string(Dialog dialog, int y, int x, int view_size, std::string& field, int field_size,
                     History history, down_key_handler down_key_function) {
    String string = new (std::nothrow) string_handle{dialog->win->y + y, dialog->win->x + x, view_size, &field,
                                                      field_size, history, down_key_function};
    if (string == nullptr) tcua_assertfail(library_banner, "STRING", __LINE__);
    put_down_key_marker(string);
    put_string(string);
    return string;
}

key_code dialog_string(String string) {
    if (is_help_line != 0) put_string_help_line(string);
    return dialog_string_help(string->y, string->x, string->view_size, *string->field, string->field_size,
                              string->history, string->down_key_function);
}

void put_string(String string) {
    put_part_text(string->y, string->x, *string->field, string->view_size, color_data.menu_bold_color, rest_fill);
}

void remove_string(String string) { delete string; }

key_code dialog_string_help(int y, int x, int view_size, std::string& field, int field_size, History history,
                            down_key_handler down_key_function) {
    field_editor editor(y, x, view_size, field, field_size);
    for (;;) {
        key_code key = editor.first_key();
        if (!is_critical(key)) {
            editor.take_first_key(key);
            std::optional<key_code> last = editor.edit(key, history, down_key_function);
            if (!last) continue;  // the down-key function put in a new text
            key = *last;
        }
        editor.show_at_rest();
        return key;
    }
}

}  // namespace eep
