/* A stand-in for the desktop library's URL opener, for tests only: it appends
   each URL it is given, ended by a zero byte, to the file that VQ_URL_SHOW_RECORD
   names, and answers true when VQ_URL_SHOW_ANSWER is "1". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int gnome_url_show(const char* url, void** error) {
  const char* record = getenv("VQ_URL_SHOW_RECORD");
  if (record) {
    FILE* f = fopen(record, "ab");
    if (f) {
      fwrite(url, 1, strlen(url) + 1, f);
      fclose(f);
    }
  }
  const char* answer = getenv("VQ_URL_SHOW_ANSWER");
  return answer && strcmp(answer, "1") == 0;
}
