#include "tables/edit_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/list.h"
#include "cua/screen.h"
#include "cua/string_field.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"
#include "tables/undo.h"

namespace eep {

namespace {

constexpr const char* module_name = "CHANNEL";


// A frequency field shows and holds the eight characters of the canonical text.
constexpr int frequency_size = 8;

// What a blank row starts from.
constexpr const char* channel_default = "007.1000";
constexpr const char* band_default = "000.0000";

constexpr std::string_view panel_hint = " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

constexpr std::array<const char*, 3> button_labels = {"OK|<ENTER>|", "Cancel|<ESC>|", "Help|<F1>|"};
// The key a button stands for when it is selected, in focus order.
constexpr std::array<key_code, 3> button_keys = {key::enter, key::esc, key::f1};

struct place {
    int y;
    int x;
};

struct field_layout {
    const char* label;
    place label_at;
    place field_at;
};

// What tells the three panels apart. The first field is the receive
// frequency (low edge), the second the send frequency (high edge).
struct panel_layout {
    int y, x, height, width;
    field_layout first;
    field_layout second;
    bool has_lists;  // mode and power
    std::array<place, 3> buttons;
    key_code first_jump;   // focus to the first field; passes the second field unchecked
    key_code second_jump;  // focus to the second field; passes the first field unchecked
    const char* help_chapter;
};

constexpr field_layout receive_field{"|R|ecv_Frq.:", {1, 1}, {1, 12}};
constexpr field_layout send_field{"|S|end_Frq.:", {2, 1}, {2, 12}};
constexpr std::array<place, 3> side_buttons = {{{2, 37}, {4, 37}, {6, 37}}};

constexpr panel_layout channel_layout{14, 14, 9, 51, receive_field, send_field, true, side_buttons,
                                      key::alt_r, key::alt_s, "CHANNEL_EDIT"};
constexpr panel_layout call_layout{14, 14, 9, 51, receive_field, send_field, true, side_buttons,
                                   key::alt_r, key::alt_s, "CALL_CHANNEL"};
constexpr panel_layout band_layout{17, 14, 6, 39, {"|L|ow_Edge:", {1, 7}, {1, 18}}, {"|H|igh_Edge:", {2, 7}, {2, 18}},
                                   false, {{{4, 2}, {4, 14}, {4, 28}}}, key::alt_l, key::alt_h, "SEND_RANGE"};

// Mode and power list boxes: place and size of each.
constexpr place mode_at{4, 8};
constexpr place power_at{4, 25};
constexpr int mode_width = 6;
constexpr int power_width = 7;

bool is_previous_arrow(key_code key) {
    return key == key::up || key == key::grey_up || key == key::left || key == key::grey_left;
}

bool is_next_arrow(key_code key) {
    return key == key::down || key == key::grey_down || key == key::right || key == key::grey_right;
}

// A selection that does not name an entry could be neither shown nor
// written back into a row.
int in_range(int selection, int count) { return std::clamp(selection, 1, count); }

// How a field's text fared when the field was left. The send-side check
// looks at the receive side first, so a bad receive text can fail it.
enum class check { passed, failed, receive_failed };

// One open panel: the dialog and its controls over the caller's fields.
// Items are numbered in Tab order: the two fields, the mode and power lists
// where the panel has them, then OK, Cancel and Help.
class edit_panel {
public:
    edit_panel(const panel_layout& layout, std::string_view title, std::string& first, std::string& second,
               int* mode_select, int* power_select);
    ~edit_panel();
    edit_panel(const edit_panel&) = delete;
    edit_panel& operator=(const edit_panel&) = delete;

    int run();

private:
    int item_count() const { return layout_.has_lists ? 7 : 5; }
    int first_button() const { return item_count() - 2; }

    void create_fields();
    void create_lists(int* mode_select, int* power_select);
    void put_hint_line();

    key_code run_item(int item);
    key_code run_field(int which);
    bool is_pass_key(int which, key_code key) const;
    check check_field(int which);
    bool accept();

    int next(int item) const { return item == item_count() ? 1 : item + 1; }
    int previous(int item) const { return item == 1 ? item_count() : item - 1; }
    // The arrows come only from the buttons and move among them.
    int next_button(int item) const { return item + 1 > item_count() ? first_button() : item + 1; }
    int previous_button(int item) const { return item - 1 < first_button() ? item_count() : item - 1; }

    const panel_layout& layout_;
    std::array<std::string*, 2> texts_;
    Dialog dialog_ = nullptr;
    std::array<String, 2> fields_{};
    std::array<std::string, mode_list.size()> mode_rows_;
    std::array<std::string, power_list.size()> power_rows_;
    int mode_start_ = 1;
    int power_start_ = 1;
    List mode_box_ = nullptr;
    List power_box_ = nullptr;
    std::array<Button, 3> buttons_{};
    screen_element* save_line_ = nullptr;
};

edit_panel::edit_panel(const panel_layout& layout, std::string_view title, std::string& first, std::string& second,
                       int* mode_select, int* power_select)
    : layout_(layout), texts_{&first, &second} {
    const std::array<key_code, 7> key_list = {key::f1,        key::enter,         key::esc,           key::tab,
                                              key::shift_tab, layout.first_jump, layout.second_jump};
    dialog_ = create_dialog(layout.y, layout.x, layout.height, layout.width, title, key_list.data(),
                            static_cast<int>(key_list.size()));
    create_fields();
    if (layout.has_lists) create_lists(mode_select, power_select);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i] = create_button(dialog_, layout.buttons[i].y, layout.buttons[i].x, button_labels[i]);
    put_hint_line();
}

edit_panel::~edit_panel() {
    put_screen(save_line_, 24, 0, 1, screen_columns);
    free_screen(save_line_);
    for (Button button : buttons_) remove_button(button);
    remove_list(power_box_);
    remove_list(mode_box_);
    for (String field : fields_) remove_string(field);
    remove_dialog(dialog_);
}

void edit_panel::create_fields() {
    const std::array<const field_layout*, 2> layouts = {&layout_.first, &layout_.second};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const field_layout& f = *layouts[i];
        put_dialog(dialog_, f.label_at.y, f.label_at.x, f.label);
        fields_[i] = create_string(dialog_, f.field_at.y, f.field_at.x, frequency_size, *texts_[i], frequency_size,
                                   nullptr, nullptr);
    }
}

void edit_panel::create_lists(int* mode_select, int* power_select) {
    std::copy(mode_list.begin(), mode_list.end(), mode_rows_.begin());
    std::copy(power_list.begin(), power_list.end(), power_rows_.begin());
    *mode_select = in_range(*mode_select, static_cast<int>(mode_rows_.size()));
    *power_select = in_range(*power_select, static_cast<int>(power_rows_.size()));
    put_dialog(dialog_, 3, 1, "MODE:");
    put_dialog(dialog_, 3, 17, "POWER:");
    mode_box_ = create_list(dialog_, mode_at.y, mode_at.x, static_cast<int>(mode_rows_.size()), mode_width,
                            mode_rows_.data(), static_cast<int>(mode_rows_.size()), &mode_start_, mode_select, "");
    power_box_ = create_list(dialog_, power_at.y, power_at.x, static_cast<int>(power_rows_.size()), power_width,
                             power_rows_.data(), static_cast<int>(power_rows_.size()), &power_start_, power_select,
                             "");
}

// The panel's own key hint; the row underneath comes back when it closes.
void edit_panel::put_hint_line() {
    save_line_ = get_screen(24, 0, 1, screen_columns);
    put_area(24, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
    put_text(24, 0, panel_hint, color_data.menu_text_color, color_data.menu_bold_color);
}

int edit_panel::run() {
    int item = 1;
    for (;;) {
        const key_code key = run_item(item);
        if (key == key::esc) return 0;
        if (key == key::enter) {
            if (accept()) return 1;
            item = 1;
        } else if (key == key::tab) {
            item = next(item);
        } else if (key == key::shift_tab) {
            item = previous(item);
        } else if (key == layout_.first_jump) {
            item = 1;
        } else if (key == layout_.second_jump) {
            item = 2;
        } else if (key == key::f1) {
            call_help(layout_.help_chapter);
        } else if (is_previous_arrow(key)) {
            item = previous_button(item);
        } else if (is_next_arrow(key)) {
            item = next_button(item);
        }
    }
}

key_code edit_panel::run_item(int item) {
    if (item <= 2) return run_field(item - 1);
    if (item < first_button()) return dialog_list(item == 3 ? mode_box_ : power_box_);
    const auto button = static_cast<std::size_t>(item - first_button());
    const key_code key = dialog_button(buttons_[button]);
    return key == key::space ? button_keys[button] : key;
}

// The field is left only with a text that passes its check, or unchecked
// by a pass key; a failed check has shown its message and edits again.
// When the fault lies in the receive field, the focus goes there instead:
// no text typed here could make the check pass.
key_code edit_panel::run_field(int which) {
    for (;;) {
        const key_code key = dialog_string(fields_[static_cast<std::size_t>(which)]);
        if (is_pass_key(which, key)) return key;
        switch (check_field(which)) {
        case check::passed: return key;
        case check::receive_failed: return layout_.first_jump;
        case check::failed: break;
        }
    }
}

// Help, cancel, or a jump to the other field: the text may still be
// unfinished, and the check on Enter catches it.
bool edit_panel::is_pass_key(int which, key_code key) const {
    const key_code other_field = which == 0 ? layout_.second_jump : layout_.first_jump;
    return key == key::f1 || key == key::esc || key == other_field;
}

check edit_panel::check_field(int which) {
    std::string formatted;
    const int valid = which == 0 ? validate_rev_frq(*texts_[0], *texts_[1], formatted)
                                 : validate_send_frq(*texts_[0], *texts_[1], formatted);
    if (!valid) return which == 1 && !convert_rev_frq(*texts_[0]) ? check::receive_failed : check::failed;
    *texts_[static_cast<std::size_t>(which)] = formatted;
    put_string(fields_[static_cast<std::size_t>(which)]);
    return check::passed;
}

bool edit_panel::accept() {
    std::string first, second;
    if (!validate_send_frq(*texts_[0], *texts_[1], second)) return false;
    validate_rev_frq(*texts_[0], *texts_[1], first);  // passes: just checked above
    *texts_[0] = first;
    *texts_[1] = second;
    for (String field : fields_) put_string(field);
    return true;
}

std::string numbered_title(const char* format, int number) {
    char title[32];
    std::snprintf(title, sizeof title, format, number);
    return title;
}

// Rows are replaced, never edited in place; an accepted panel counts as a
// change even when nothing was altered.
template <typename Build>
void install_row(std::string& row, Build build) {
    memory_guarded(library_banner, module_name, __LINE__, [&] {
        std::string built;
        build(built);
        row = std::move(built);
    });
    is_saved = 0;
}

}  // namespace

int channel_panel(int number, std::string& rev_frq, std::string& send_frq, int& mode_select, int& power_select) {
    edit_panel panel(channel_layout, numbered_title("Channel Number: %3.3d", number), rev_frq, send_frq,
                     &mode_select, &power_select);
    return panel.run();
}

int call_panel(std::string& rev_frq, std::string& send_frq, int& mode_select, int& power_select) {
    edit_panel panel(call_layout, "", rev_frq, send_frq, &mode_select, &power_select);
    return panel.run();
}

int band_panel(int number, std::string& low_edge, std::string& high_edge) {
    edit_panel panel(band_layout, numbered_title("Band Number: %3.3d", number), low_edge, high_edge, nullptr,
                     nullptr);
    return panel.run();
}

void edit_channel(int number) {
    if (number < 0 || number >= channel_count) return;
    std::string& row = channel_list[static_cast<std::size_t>(number)];
    std::string rev_frq = channel_default, send_frq = channel_default;
    int mode_select = 1, power_select = 1;
    split_channel(row, rev_frq, send_frq, mode_select, power_select);
    if (channel_panel(number, rev_frq, send_frq, mode_select, power_select) == 0) return;
    const table_copy before = rows_of(table_id::channels);
    install_row(row, [&](std::string& built) {
        merge_channel(built, number, rev_frq, send_frq, mode_select, power_select);
    });
    note_change(table_id::channels, number, before);
}

void edit_call() {
    std::string& row = call_list[0];
    std::string rev_frq = channel_default, send_frq = channel_default;
    int mode_select = 1, power_select = 1;
    split_call(row, rev_frq, send_frq, mode_select, power_select);
    if (call_panel(rev_frq, send_frq, mode_select, power_select) == 0) return;
    install_row(row, [&](std::string& built) { merge_call(built, rev_frq, send_frq, mode_select, power_select); });
}

void edit_band(int number) {
    if (number < 0 || number >= band_count) return;
    std::string& row = band_list[static_cast<std::size_t>(number)];
    std::string low_edge = band_default, high_edge = band_default;
    split_band(row, low_edge, high_edge);
    if (band_panel(number, low_edge, high_edge) == 0) return;
    const table_copy before = rows_of(table_id::bands);
    install_row(row, [&](std::string& built) { merge_band(built, number, low_edge, high_edge); });
    note_change(table_id::bands, number, before);
}

std::string channel_row_for_slot(std::string_view row, int number) {
    if (is_blank_channel(row)) return blank_channel_row(number);
    std::string rev_frq = channel_default, send_frq = channel_default;
    int mode_select = 1, power_select = 1;
    split_channel(row, rev_frq, send_frq, mode_select, power_select);
    std::string built;
    merge_channel(built, number, rev_frq, send_frq, mode_select, power_select);
    return built;
}

std::string band_row_for_slot(std::string_view row, int number) {
    if (is_blank_band(row)) return blank_band_row(number);
    std::string low_edge = band_default, high_edge = band_default;
    split_band(row, low_edge, high_edge);
    std::string built;
    merge_band(built, number, low_edge, high_edge);
    return built;
}

}  // namespace eep
