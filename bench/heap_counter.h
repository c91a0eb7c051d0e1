/* Heap accounting for the benchmark process.
 *
 * The benchmark replaces malloc and its relatives with thin wrappers over
 * glibc's own allocator that keep a running total of the bytes held (as
 * malloc_usable_size reports them, so rounding counts) and its high-water
 * mark. Every contender allocates through them, libstdc++'s operator new and
 * the Talvane library included, so "heap after load" and "peak during load"
 * are measured the same way for all. Anonymous memory mapped with mmap()
 * counts too, by the pages mapped. Builds with a sanitizer (which brings
 * its own allocator) get a stub that reports nothing. */
#ifndef TALVANE_BENCH_HEAP_COUNTER_H
#define TALVANE_BENCH_HEAP_COUNTER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the counts are real (0 in sanitizer builds). */
int HeapCounterAvailable(void);
/* Bytes held right now. */
size_t HeapBytesInUse(void);
/* Highest HeapBytesInUse() since the last HeapResetPeak(). */
size_t HeapPeakBytes(void);
/* Starts a new high-water mark at the current total. */
void HeapResetPeak(void);
/* Blocks given back so far (free of a block, munmap, a realloc that moved
 * or shrank one): the benchmark's own test shows with it that no timed span
 * of the floor gives memory back. */
size_t HeapGiveBacks(void);

#ifdef __cplusplus
}
#endif

#endif
