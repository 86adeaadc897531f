// Paths inside the door follow Windows rules whatever the platform: the
// separator is a backslash ("/" is accepted as one), a path may start with a
// drive ("C:") or a UNC share ("\\host\share"), and joined paths are cleaned.
// These helpers are pure text operations; sys::Native maps the result to the
// platform's spelling at the file-system call.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sys::winpath {

bool IsSep(char c);
// "C:" or "\\host\share" at the start of path, else empty.
std::string_view VolumeName(std::string_view path);
// Shortest equivalent path: separators become "\", repeated ones collapse,
// "." and ".." are resolved; an empty result is ".".
std::string Clean(std::string_view path);
// Non-empty elements joined with "\" and cleaned; "" when all are empty.
std::string Join(std::initializer_list<std::string_view> elems);
inline std::string Join(std::string_view a, std::string_view b) { return Join({a, b}); }
// The path without its last element, cleaned; the volume stays. A trailing
// separator counts as an empty last element: Parent("C:\RA\") is "C:\RA".
std::string Parent(std::string_view path);
// The last element, trailing separators ignored; "." for an empty path.
std::string Base(std::string_view path);

}  // namespace sys::winpath
