#include "sys/wincmd.h"

namespace sys {

std::string CommandInterpreter(std::string_view comSpec, std::string_view systemRoot) {
  if (!comSpec.empty()) return std::string(comSpec);
  std::string root = systemRoot.empty() ? std::string("C:\\Windows") : std::string(systemRoot);
  return root + "\\System32\\cmd.exe";
}

std::string QuoteArg(std::string_view arg) {
  // An empty argument would vanish from the command line without quotes.
  if (arg.empty()) return "\"\"";
  bool space = arg.find_first_of(" \t") != std::string_view::npos;
  if (!space && arg.find('"') == std::string_view::npos) return std::string(arg);
  std::string out;
  if (space) out += '"';
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
    } else if (c == '"') {
      // The splitter reads 2n backslashes before a quote as n, and 2n+1 as
      // n followed by a literal quote.
      out.append(slashes + 1, '\\');
      slashes = 0;
    } else {
      slashes = 0;
    }
    out += c;
  }
  if (space) {
    out.append(slashes, '\\');
    out += '"';
  }
  return out;
}

std::string JoinArgs(std::initializer_list<std::string_view> args) {
  std::string out;
  for (std::string_view a : args) {
    if (!out.empty()) out += ' ';
    out += QuoteArg(a);
  }
  return out;
}

}  // namespace sys
