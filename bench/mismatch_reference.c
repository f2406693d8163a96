/* The abstract search's mismatch rule as a plain C loop, for the benchmark to time beside the
 * program: prints how many lines of FILE hold CONTEXT by the rule. A place is where the text's
 * character equals the context's first one; from the second character on "-" takes any text
 * character, an equal character restores the allowance and a differing one uses a unit of it
 * (none left: refused); the place is accepted when at least 70 per cent of the context's
 * characters are equal. The letters a to z equal their upper-case forms.
 *
 *   velmorandet_mismatch_reference CONTEXT FILE [ALLOWANCE]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char Fold(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

static int AcceptedAt(const char* text, size_t left, const char* context, size_t length,
                      int allowance) {
  int units = allowance;
  size_t equal = 1;
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const int same = Fold(context[i]) == Fold(text[i]);
    if (same) ++equal;
    if (context[i] == '-') continue;
    if (same) {
      units = allowance;
    } else if (units == 0) {
      return 0;
    } else {
      --units;
    }
  }
  return equal * 10 / length >= 7;
}

static int LineHolds(const char* line, size_t size, const char* context, size_t length,
                     int allowance) {
  const char first = Fold(context[0]);
  for (size_t at = 0; at < size; ++at) {
    if (Fold(line[at]) == first && AcceptedAt(line + at, size - at, context, length, allowance)) {
      return 1;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s CONTEXT FILE [ALLOWANCE]\n", argv[0]);
    return 2;
  }
  const char* context = argv[1];
  const size_t length = strlen(context);
  const int allowance = argc > 3 ? atoi(argv[3]) : 1;
  FILE* in = fopen(argv[2], "rb");
  if (in == NULL || length == 0) return 2;
  char* line = NULL;
  size_t capacity = 0;
  ssize_t size;
  long count = 0;
  while ((size = getline(&line, &capacity, in)) > 0) {
    if (line[size - 1] == '\n') --size;
    count += LineHolds(line, (size_t)size, context, length, allowance);
  }
  free(line);
  fclose(in);
  printf("%ld\n", count);
  return 0;
}
