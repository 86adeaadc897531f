/*
 * Builds the command interpreter's path and the cmd.exe line for a captured run by joining strings
 * alone, without asking the system.
 */
#include "sys/wincmd.h"

namespace sys {

std::string CommandInterpreter(std::string_view comSpec, std::string_view systemRoot) {
  if (!comSpec.empty()) return std::string(comSpec);
  std::string root = systemRoot.empty() ? std::string("C:\\Windows") : std::string(systemRoot);
  return root + "\\System32\\cmd.exe";
}

std::string CaptureCommandLine(std::string_view commandLine) {
  return "cmd.exe /S /C \"" + std::string(commandLine) + "\"";
}

}  // namespace sys
