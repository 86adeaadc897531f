// The spelling of the viewer's file argument inside a POSIX shell line, by
// the quoting in force where it goes. The shell's rules that matter: a
// backslash outside quotes escapes the next character; single quotes run
// to the next single quote with nothing special inside; inside double
// quotes a backslash escapes only $ ` " \ and a line end.
#include "sys/run.h"

namespace sys {

std::string FileArgument(std::string_view lineSoFar) {
  enum { Plain, Single, Double } q = Plain;
  for (size_t i = 0; i < lineSoFar.size(); ++i) {
    const char c = lineSoFar[i];
    if (q == Single) {
      if (c == '\'') q = Plain;
    } else if (c == '\\') {
      ++i;  // the escaped character is text, in either of the other two
    } else if (q == Double) {
      if (c == '"') q = Plain;
    } else if (c == '\'') {
      q = Single;
    } else if (c == '"') {
      q = Double;
    }
  }
  switch (q) {
    case Single:
      return "'\"$1\"'";
    case Double:
      return "$1";
    case Plain:
      break;
  }
  return "\"$1\"";
}

}  // namespace sys
