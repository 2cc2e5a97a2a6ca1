/* The baseline of the debugger's round trip: connects to the local socket
   named by its argument and sends every byte it receives straight back,
   until the other side closes. */
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2 || strlen(argv[1]) >= sizeof(((struct sockaddr_un*)0)->sun_path)) return 2;
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, argv[1]);
  if (s < 0 || connect(s, (struct sockaddr*)&address, sizeof address) != 0) return 1;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(s, buffer, sizeof buffer);
    if (n <= 0) return 0;
    for (ssize_t sent = 0; sent < n;) {
      ssize_t w = write(s, buffer + sent, (size_t)(n - sent));
      if (w <= 0) return 1;
      sent += w;
    }
  }
}
