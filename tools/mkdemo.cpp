// Builds the demo EleBBS installation that `make run` opens: mkdemo <dir>
// makes <dir>/bbs (the system directory) and <dir>/node1 (a node directory).
#include <sys/stat.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdemo <dir>\n");
    return 2;
  }
  std::string dir = argv[1];
  for (std::string d : {dir, dir + "/bbs", dir + "/node1"}) ::mkdir(d.c_str(), 0777);
  std::printf("%s\n", dir.c_str());
  return 0;
}
