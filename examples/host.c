/* A minimal host: load a resource file, print one text, release it.
 *
 *     talvane_example FILE SECTION ID
 *
 * README.txt beside it has the lines that build it on Windows.
 */
#include <stdio.h>
#include <stdlib.h>

#include "talvane.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s FILE SECTION ID\n", argv[0]);
    return 2;
  }
  TalvaneHandle texts = InitTalvane(argv[1]);
  if (texts == NULL) {
    fprintf(stderr, "%s: cannot load %s\n", argv[0], argv[1]);
    return 2;
  }
  char text[256];
  int32_t found =
      GetResourceString(texts, argv[2], (uint32_t)strtoul(argv[3], NULL, 10), text, sizeof text, "(no such text)");
  puts(text);
  ReleaseTalvane(texts);
  return found ? 0 : 1;
}
