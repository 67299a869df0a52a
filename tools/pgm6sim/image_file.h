// The radio's memory as a file of 2048 bytes, so that what was written
// survives a restart of the simulator.
#pragma once

#include <string>

#include "platform/outcome.h"
#include "radio/image_codec.h"

namespace eep::sim {

// An image as the radio holds it before anything was written: zero but for
// the three header bytes.
memory_image blank_image();

// Loads the image at `path` into image; a missing file is created holding
// the blank image. A failure leaves image alone.
outcome load_or_create_image(const std::string& path, memory_image& image);

// Replaces the file by writing a temporary file beside it and renaming it,
// so that a reader never sees half an image.
outcome save_image(const std::string& path, const memory_image& image);

}  // namespace eep::sim
