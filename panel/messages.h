#pragma once
// The shell's error texts, shown on the message line before the error pause.
namespace panel::messages {

inline constexpr const char* kBadPathName = "Bad path name";
inline constexpr const char* kCannotConvertDirectory = "Cannot convert a directory";
inline constexpr const char* kOutOfMemory = "Out of Memory";

}  // namespace panel::messages
