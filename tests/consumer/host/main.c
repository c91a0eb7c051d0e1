/* A program outside Talvane, built the way a host project builds: it prints
 * one text from a resource file.
 *
 *     consumer_host FILE SECTION ID
 */
#include <stdio.h>
#include <stdlib.h>

#include <talvane.h>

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
  int32_t found = GetResourceString(texts, argv[2], (uint32_t)strtoul(argv[3], NULL, 10), text, sizeof text, "");
  ReleaseTalvane(texts);
  if (!found) {
    fprintf(stderr, "%s: no text %s in [%s]\n", argv[0], argv[3], argv[2]);
    return 1;
  }
  puts(text);
  return 0;
}
