// Undefined behaviour on purpose, for the sanitizer build's test
// sanitizers.UndefinedBehaviourStopsAndSaysWhere: a signed sum that overflows, with an operand
// the compiler cannot know. The program must stop at the sum and say where it is.
#include <climits>
#include <cstdio>

int OverflowingSum(int a, int b) { return a + b; }

int main(int argc, char**) {
  std::printf("%d\n", OverflowingSum(INT_MAX, argc));
  return 0;
}
