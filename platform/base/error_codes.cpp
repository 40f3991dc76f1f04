/*
 * Translates POSIX errno values into the Windows codes the file operations return. Several errno
 * values fold into one code. Zero and any unlisted value become kInvalidFunction, so the result is
 * never kSuccess.
 */
#include "error_codes.h"

#include <cerrno>

int WinErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return win_error::kInvalidFunction;  // a failure without a cause still fails
    case ENOENT: return win_error::kFileNotFound;
    case ENOTDIR: return win_error::kPathNotFound;
    // A folder or a read-only file system is reported like a permission refusal.
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return win_error::kAccessDenied;
    case ENOMEM: return win_error::kNotEnoughMemory;
    case EEXIST: return win_error::kFileExists;
    case ENOSPC:
    case EDQUOT: return win_error::kDiskFull;
    case ENAMETOOLONG: return win_error::kFilenameTooLong;
    case EINVAL: return win_error::kInvalidParameter;
    case EIO: return win_error::kReadFault;
    // A busy device or a running program's file counts as a sharing violation.
    case EBUSY:
    case ETXTBSY: return win_error::kSharingViolation;
    default: return win_error::kInvalidFunction;
    }
}
