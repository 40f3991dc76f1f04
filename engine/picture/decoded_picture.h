// The record in which picture readers (ours and the outside codec plugin) hand over a new picture.
// Its layout is shared with the plugin: handle, pixel pointer, header, comment.
#pragma once

#include "picture/dib_section.h"

extern "C" {
struct DecodedPicture {
    HBITMAP handle;          // a section in the asking picture's own format
    void* bits;              // its pixel memory
    BITMAPV4HEADER header;   // width at offset 4, height at offset 8
    char* comment;           // malloc'ed text or null; freed by the engine after Attach
};
}
