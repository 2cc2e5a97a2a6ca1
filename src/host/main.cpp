// The host's entry point. Until the image loader exists it shows what the core can do.
#include <cstdio>

#include "core/StringStorage.h"
#include "core/UStr.h"

int main(int argc, char** argv) {
  string greeting = string("Hello from the ") + string("runtime core");
  printf("%s (%d bytes, encoding 0x%X)\n", greeting.CString(), greeting.Length(), greeting.Encoding());
  printf("64-bit minimum: %s\n", ulltoa(INT64_MIN).CString());
  return 0;
}
