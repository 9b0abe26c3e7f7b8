#include <cstdio>

#include "rt/sys/program.h"

int main(int argc, char** argv) {
  rt::sys::startProgram(argc, argv);
  std::puts("Sorvanta: the runtime is being built; the program's start sequence is not built yet.");
  return 0;
}
