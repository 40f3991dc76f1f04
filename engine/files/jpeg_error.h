// libjpeg's fatal errors, turned into a return value. libjpeg reports them through a callback that
// must not return; ours jumps back to RunJpegStep. Whatever runs inside a step therefore holds only
// plain data: no object with a destructor may be alive in a frame the jump leaves.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: the message codes and ERREXIT

struct JpegErrorManager {
    jpeg_error_mgr pub;            // first, so that libjpeg's pointer is also a pointer to this record
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX]; // the last fatal error as text, for a debugger or a log; never shown
    const char* ownReason;         // set by our own callbacks before they stop the decoder
};

// Prepares `errors` and returns the pointer that goes to the codec object's `err` field. Warnings are
// counted in pub.num_warnings and never printed.
jpeg_error_mgr* InitJpegErrors(JpegErrorManager& errors);

// Runs step(context). Returns true when it ran to its end, false when libjpeg (or one of our
// callbacks, through StopJpeg) stopped it with a fatal error.
bool RunJpegStep(JpegErrorManager& errors, void (*step)(void* context), void* context);

// Stops the running step from inside a libjpeg callback, as a fatal libjpeg error would.
[[noreturn]] void StopJpeg(j_common_ptr codec, const char* reason);
