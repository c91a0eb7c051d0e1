/* See heap_counter.h. glibc exports its allocator under __libc_* names, so
 * the wrappers need no dlsym (which would itself allocate). */
#include "heap_counter.h"

#if defined(TALVANE_BENCH_NO_HEAP_COUNT)

int HeapCounterAvailable(void) { return 0; }
size_t HeapBytesInUse(void) { return 0; }
size_t HeapPeakBytes(void) { return 0; }
void HeapResetPeak(void) {}

#else

#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <string.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static size_t in_use;
static size_t peak;

static void Took(void* block) {
  if (block == NULL) return;
  const size_t now = __atomic_add_fetch(&in_use, malloc_usable_size(block), __ATOMIC_RELAXED);
  size_t seen = __atomic_load_n(&peak, __ATOMIC_RELAXED);
  while (now > seen && !__atomic_compare_exchange_n(&peak, &seen, now, 1, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

static void Gave(void* block) {
  if (block != NULL) __atomic_sub_fetch(&in_use, malloc_usable_size(block), __ATOMIC_RELAXED);
}

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Took(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Took(block);
  return block;
}

void* realloc(void* block, size_t size) {
  const size_t before = block != NULL ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  /* NULL: either realloc(block, 0) freed the block, or it failed and the
   * old block stays. */
  if (moved == NULL && !(size == 0 && block != NULL)) return NULL;
  __atomic_sub_fetch(&in_use, before, __ATOMIC_RELAXED);
  Took(moved);
  return moved;
}

void free(void* block) {
  Gave(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Took(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == NULL) return ENOMEM;
  *out = block;
  return 0;
}

int HeapCounterAvailable(void) { return 1; }
size_t HeapBytesInUse(void) { return __atomic_load_n(&in_use, __ATOMIC_RELAXED); }
size_t HeapPeakBytes(void) { return __atomic_load_n(&peak, __ATOMIC_RELAXED); }
void HeapResetPeak(void) { __atomic_store_n(&peak, HeapBytesInUse(), __ATOMIC_RELAXED); }

#endif
