/* A program of known work for the test of the guest instruction counter: a
   loop of two instructions (decrement, branch while not zero) run four million
   times, so that it executes eight million instructions and the few hundred
   thousand of its start-up and exit. */
int main(void) {
  unsigned turns = 4000000;
  __asm__ volatile("1:\n\tdec %0\n\tjnz 1b" : "+r"(turns));
  return 0;
}
