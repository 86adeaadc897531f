// brovex: a full-screen file-area browser door for EleBBS.
#include "door.h"
#include "sys/env.h"

int main(int argc, char** argv) { return door::run(sys::Args(argc, argv)); }
