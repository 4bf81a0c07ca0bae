// Placeholder until the engine's frame loop and backend land.
#include <cstdio>
int main() {
  std::puts("quelmira");
  return 0;
}
