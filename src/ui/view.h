// The viewer command line: the sysop's template with its tokens filled in,
// and the arguments NetFoss needs to reach the caller's socket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// One pass: "*N"/"*n" the node, "*H"/"*h" the handle, "@" the path;
// replacement text is not scanned again.
std::string expandView(std::string_view tmpl, std::string_view path, int32_t node,
                       uintptr_t handle);
// The same with "@" as the shell's reference to the file passed as its
// argument (sys::FileArgument), for interpreters that take one.
std::string expandViewArgument(std::string_view tmpl, int32_t node, uintptr_t handle);
bool isNetFoss(std::string_view tmpl);
bool hasHandleToken(std::string_view tmpl);
std::string insertAfterFirst(std::string_view commandLine, std::string_view insertion);
std::string stripTrailingArg(std::string_view commandLine, std::string_view argument);

}  // namespace ui
