#include <cstdio>

int main() {
  std::puts("Sorvanta: the runtime is being built; the program's start sequence is not built yet.");
  return 0;
}
