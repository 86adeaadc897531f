// Opening the caller link: the inherited socket named by door32.sys, the
// caller on the door's own standard input and output, or the local
// console; the console modes start-up switches; and text for the sysop's
// console.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "comm/stream.h"

namespace comm {

// "invalid socket handle" for 0, all ones, or a descriptor that is not an
// open socket.
base::Result<std::unique_ptr<Stream>> FromDoorHandle(uintptr_t handle);
// Whether handle names an open socket of this process.
bool IsOpenSocket(uintptr_t handle);
// The console stream for the sysop at the local console; applies EnableVT
// first. On a terminal whose locale is UTF-8 the door's CP437 is converted
// both ways, so the sysop sees the frame as a caller would.
std::unique_ptr<Stream> LocalStdio();
// The remote caller on standard input and output, as a host running under
// a telnet daemon leaves the connection: raw mode where standard input is
// a terminal, and the bytes exactly as the caller's terminal sends and
// shows them, whatever locale the environment names. End of input or a
// read error is the end of the stream, as on a socket. Fails where the
// platform has no such link (Windows: the host always names a socket).
base::Result<std::unique_ptr<Stream>> CallerStdio();
bool HasCallerStdio();
void EnableVT();
void RestoreConsole();
// Hides the console window, but only one the door has to itself: a
// console shared with the BBS is the node's own window.
void HideConsole();

// The size of the console's window in rows and columns; zeros where
// standard output is no console.
struct ScreenSize {
  int rows = 0;
  int cols = 0;
};
ScreenSize ConsoleScreenSize();

// Writes UTF-8 text for the sysop to standard error (or standard output),
// in the form the console shows: UTF-8 on POSIX, the console's own
// characters on Windows.
void SysopText(std::string_view utf8, bool toStdout = false);
}  // namespace comm
