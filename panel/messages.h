#pragma once
// The shell's error texts, shown on the message line before the error pause
// ("Out of Memory" ends the program instead). Every command that shows one
// takes it from here.
namespace panel::messages {

inline constexpr const char* kDirectoryContainsFiles = "Directory contains files";
inline constexpr const char* kCannotConvertDirectory = "Cannot convert a directory";
inline constexpr const char* kDiskFull = "Disk Full";
inline constexpr const char* kOutOfMemory = "Out of Memory";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kFileAlreadyExists = "File already exists";
inline constexpr const char* kCantAccess = "Can't access ";  // followed by the name
inline constexpr const char* kBadPathName = "Bad path name";
inline constexpr const char* kCantCreate = "Can't create ";  // followed by the name
inline constexpr const char* kIsReadOnly = " is read-only";  // after the name
inline constexpr const char* kCantCopyDirectory = "Can't copy a directory";
// The notice after Esc stopped a copy under way (no error pause: the panel
// shows it until the next key).
inline constexpr const char* kCopyStopped = "Copy stopped";
inline constexpr const char* kDirectoryGone = "Directory removed; now in ";  // followed by the path

}  // namespace panel::messages
