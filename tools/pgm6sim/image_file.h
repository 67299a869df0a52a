// The radio's memory as a file of 2048 bytes, so that what was written
// survives a restart of the simulator.
#pragma once

#include <optional>
#include <string>

#include "radio/image_codec.h"

namespace eep::sim {

// An image as the radio holds it before anything was written: zero but for
// the three header bytes.
memory_image blank_image();

// Loads the image at `path`; a missing file is created holding the blank
// image. Nothing on failure, with the reason in `error`.
std::optional<memory_image> load_or_create_image(const std::string& path, std::string& error);

// Replaces the file by writing a temporary file beside it and renaming it,
// so that a reader never sees half an image.
bool save_image(const std::string& path, const memory_image& image, std::string& error);

}  // namespace eep::sim
