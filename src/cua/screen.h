// The lowest layer of the toolkit: the screen cells, the palette, box styles,
// key code helpers and the drawing primitives. Everything drawn ends in
// put_char or put_area and lands in the cells at once.
//
// Coordinates are row first (y, 0-24), then column (x, 0-79). Texts are code
// page 437 byte strings; in labels '|' switches between the normal and the
// key attribute and takes no cell.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/video.h"

namespace eep {

// Null until init_tcua; while null every drawing operation does nothing.
extern screen_element* screen;

// The 25 named attributes every colour is taken from, in this order.
struct _color_data {
    std::uint8_t menu_text_color;
    std::uint8_t menu_highlight_color;
    std::uint8_t menu_bold_color;
    std::uint8_t menu_skip_color;
    std::uint8_t menu_border_color;
    std::uint8_t button_color;
    std::uint8_t button_key_color;
    std::uint8_t button_shadow_color;
    std::uint8_t select_color;
    std::uint8_t not_select_color;
    std::uint8_t checkbox_bold_color;
    std::uint8_t help_text_color;
    std::uint8_t help_highlight_color;
    std::uint8_t help_chapter_color;
    std::uint8_t help_border_color;
    std::uint8_t help_link_color;
    std::uint8_t help_f_keys_color;
    std::uint8_t help_attr_1_color;
    std::uint8_t help_attr_2_color;
    std::uint8_t help_attr_3_color;
    std::uint8_t fkey_labels_color;
    std::uint8_t fkey_numbers_color;
    std::uint8_t error_color;
    std::uint8_t working_color;
    std::uint8_t shadow_color;
};
extern _color_data color_data;

struct video_data_record {
    std::uint16_t segment;
    std::uint16_t insert_cursor;
    std::uint16_t overwrite_cursor;
    _color_data palette;
};
// 0 colour, 1 monochrome.
extern const std::array<video_data_record, 2> video_data;
extern int video_adapter;

// Box styles 0-3: top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right.
extern const std::array<std::array<std::uint8_t, 8>, 4> box_data;

// Toolkit options, all 1 at load.
extern int default_insert_mode;
extern int insert_status;
extern int exploding_boxes;
extern int beep_errors;
extern int immediate_dirs;
extern int is_help_line;

// adapter: 0 colour, 1 monochrome, 2 detect.
void init_tcua(int adapter, int help_line);
void set_color_palette(int adapter);
int is_monochrome_adapter();

unsigned my_getcursor();
void my_setcursor(unsigned shape);
int my_wherey();
int my_wherex();
void my_gotoyx(int y, int x);
key_code my_getch();
key_code my_getch_at(int y, int x);
key_code my_poll_keyboard();
signed char toasc(key_code key);
unsigned toalt(key_code key);
int my_isprint(key_code key);
int my_isalpha(key_code key);
unsigned long my_coreleft();

// The reverse of an attribute: foreground and background swapped,
// intensity and blink dropped.
std::uint8_t reverse_attribute(std::uint8_t attr);

void put_char(int y, int x, std::uint8_t ch, std::uint8_t attr);
// flags bit 0 writes the character, bit 1 the attribute.
void put_area(int y, int x, int height, int width, int flags, std::uint8_t ch, std::uint8_t attr);
void put_box(int y, int x, int height, int width, int style, std::uint8_t attr);
void put_sides(int y, int x, int height, int width, int style, std::uint8_t attr);
void put_text(int y, int x, std::string_view text, std::uint8_t attr, std::uint8_t key_attr);
int text_length(std::string_view text);
void put_text_justified(int y, int x, std::string_view text, std::uint8_t attr, std::uint8_t key_attr, int width,
                        int left, std::uint8_t fill_ch, std::uint8_t fill_attr);
void center_text(int y, int x, int width, std::string_view text, std::uint8_t attr, std::uint8_t key_attr);
void put_part_text(int y, int x, std::string_view text, int count, std::uint8_t attr, std::uint8_t fill_ch);
void put_fkeys(std::uint8_t number_attr, std::uint8_t label_attr, const std::array<const char*, 10>& labels);
void put_scroll_bar(int y, int x, int height, std::uint8_t attr, int position, int total);
void update_scroll_bar(int y, int x, int height, int position, int total);
void clear_screen(std::uint8_t ch, std::uint8_t attr);

}  // namespace eep
