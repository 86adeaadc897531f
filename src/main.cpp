// brovex: a full-screen file-area browser door for EleBBS.
#include <string>
#include <vector>

#include "door.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return door::run(args);
}
