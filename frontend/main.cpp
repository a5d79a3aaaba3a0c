#include <cstdio>

// Placeholder front end until the pricing framework lands.
int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  std::printf("Quorvel: no model is registered yet.\n");
  return 0;
}
