/*
 * Turns libjpeg's fatal errors into a false return from RunJpegStep. It installs callbacks that
 * record the error's text and longjmp back to the setjmp in RunJpegStep. Warnings are only
 * counted, and StopJpeg lets our own callbacks stop the step the same way with a reason of their
 * own.
 */
#include "files/jpeg_error.h"

#include <cstdlib>
#include <cstring>

namespace {

JpegErrorManager& ManagerOf(j_common_ptr codec) { return *reinterpret_cast<JpegErrorManager*>(codec->err); }

[[noreturn]] void ExitToStep(j_common_ptr codec) {
    JpegErrorManager& errors = ManagerOf(codec);
    // A reason set by StopJpeg takes precedence over libjpeg's message, and strncpy is capped to
    // keep the text terminated.
    if (errors.ownReason != nullptr) {
        std::strncpy(errors.message, errors.ownReason, sizeof errors.message - 1);
        errors.message[sizeof errors.message - 1] = '\0';
    } else {
        (*codec->err->format_message)(codec, errors.message);
    }
    std::longjmp(errors.jump, 1);
}

void CountMessage(j_common_ptr codec, int level) {
    // Level -1 is a warning (corrupt data that libjpeg worked around); higher levels are trace output.
    if (level < 0) codec->err->num_warnings++;
}

void DiscardMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InitJpegErrors(JpegErrorManager& errors) {
    // Zeroing leaves ownReason null, so only StopJpeg supplies a reason of its own.
    std::memset(&errors, 0, sizeof errors);
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ExitToStep;
    errors.pub.emit_message = CountMessage;
    errors.pub.output_message = DiscardMessage;
    return &errors.pub;
}

bool RunJpegStep(JpegErrorManager& errors, void (*step)(void* context), void* context) {
    // setjmp returns 0 on the direct call and 1 when ExitToStep jumps back here.
    if (setjmp(errors.jump) != 0) return false;
    step(context);
    return true;
}

void StopJpeg(j_common_ptr codec, const char* reason) {
    ManagerOf(codec).ownReason = reason;
    (*codec->err->error_exit)(codec);
    std::abort();  // error_exit does not return; this only tells the compiler so
}
