// Windows system error codes, kept as plain integers because callers and stored results compare
// against these exact numbers.
#pragma once

namespace win_error {
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;  // also "failed for an unnamed reason"
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidData = 13;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kSharingViolation = 32;
inline constexpr int kHandleEof = 38;
inline constexpr int kFileExists = 80;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kDiskFull = 112;
inline constexpr int kFilenameTooLong = 206;
inline constexpr int kUnsupportedType = 1630;  // a stored value has another type than asked for
inline constexpr int kOutsideEntryMissing = -1;  // an outside codec entry point is not bound
}  // namespace win_error

// Maps a POSIX errno value to the Windows error code a caller of the file operations expects.
int WinErrorFromErrno(int errnoValue);
