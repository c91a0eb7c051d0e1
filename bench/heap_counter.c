/* See heap_counter.h. glibc exports its allocator under __libc_* names, so
 * the wrappers need no dlsym (which would itself allocate). */
#define _GNU_SOURCE 1 /* syscall(), MAP_ANONYMOUS under -std=c99 */
#include "heap_counter.h"

#if defined(TALVANE_BENCH_NO_HEAP_COUNT)

int HeapCounterAvailable(void) { return 0; }
size_t HeapBytesInUse(void) { return 0; }
size_t HeapPeakBytes(void) { return 0; }
void HeapResetPeak(void) {}
size_t HeapGiveBacks(void) { return 0; }

#else

#include <errno.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static size_t in_use;
static size_t peak;
static size_t give_backs;

static void Count(size_t bytes);

static void Took(void* block) {
  if (block != NULL) Count(malloc_usable_size(block));
}

static void Gave(void* block) {
  if (block == NULL) return;
  __atomic_sub_fetch(&in_use, malloc_usable_size(block), __ATOMIC_RELAXED);
  __atomic_add_fetch(&give_backs, 1, __ATOMIC_RELAXED);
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
  if (block != NULL) __atomic_add_fetch(&give_backs, 1, __ATOMIC_RELAXED);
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

/* Anonymous mappings made through mmap() count as heap too: a library may
 * take its large blocks straight from the system. glibc's malloc maps its
 * own large blocks internally, past these wrappers, so nothing is counted
 * twice. The ranges are remembered so that unmapping a file, or a part of
 * a range, takes off exactly what was counted. */
enum { kMaxRanges = 256 };
static struct { uintptr_t start, end; } ranges[kMaxRanges];

static void Count(size_t bytes) {
  const size_t now = __atomic_add_fetch(&in_use, bytes, __ATOMIC_RELAXED);
  size_t seen = __atomic_load_n(&peak, __ATOMIC_RELAXED);
  while (now > seen && !__atomic_compare_exchange_n(&peak, &seen, now, 1, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

static size_t PageRound(size_t n) { return (n + 4095u) & ~(size_t)4095u; }

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  void* got = (void*)syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
  if (got != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0) {
    for (int i = 0; i < kMaxRanges; ++i) {
      if (ranges[i].start == ranges[i].end) {
        ranges[i].start = (uintptr_t)got;
        ranges[i].end = (uintptr_t)got + PageRound(length);
        Count(PageRound(length));
        break;
      }
    }
  }
  return got;
}

void* mmap64(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  return mmap(addr, length, prot, flags, fd, offset);
}

int munmap(void* addr, size_t length) {
  const int result = (int)syscall(SYS_munmap, addr, length);
  if (result != 0) return result;
  __atomic_add_fetch(&give_backs, 1, __ATOMIC_RELAXED);
  const uintptr_t from = (uintptr_t)addr;
  const uintptr_t to = from + PageRound(length);
  for (int i = 0; i < kMaxRanges; ++i) {
    if (ranges[i].start == ranges[i].end || to <= ranges[i].start || from >= ranges[i].end) continue;
    const uintptr_t cut_from = from > ranges[i].start ? from : ranges[i].start;
    const uintptr_t cut_to = to < ranges[i].end ? to : ranges[i].end;
    __atomic_sub_fetch(&in_use, (size_t)(cut_to - cut_from), __ATOMIC_RELAXED);
    if (cut_from == ranges[i].start) {
      ranges[i].start = cut_to; /* the head went (or all of it) */
    } else if (cut_to == ranges[i].end) {
      ranges[i].end = cut_from; /* the tail went */
    } else {
      /* a hole in the middle: the rest becomes two ranges */
      for (int j = 0; j < kMaxRanges; ++j) {
        if (ranges[j].start == ranges[j].end) {
          ranges[j].start = cut_to;
          ranges[j].end = ranges[i].end;
          break;
        }
      }
      ranges[i].end = cut_from;
    }
  }
  return 0;
}

/* A counted range that moves or changes size: counted at its new size. */
void* mremap(void* old_address, size_t old_size, size_t new_size, int flags, ...) {
  void* target = NULL;
  if ((flags & MREMAP_FIXED) != 0) {
    va_list rest;
    va_start(rest, flags);
    target = va_arg(rest, void*);
    va_end(rest);
  }
  void* got = (void*)syscall(SYS_mremap, old_address, old_size, new_size, flags, target);
  if (got == MAP_FAILED) return got;
  for (int i = 0; i < kMaxRanges; ++i) {
    if (ranges[i].start != (uintptr_t)old_address || ranges[i].start == ranges[i].end) continue;
    const size_t counted = (size_t)(ranges[i].end - ranges[i].start);
    __atomic_sub_fetch(&in_use, counted, __ATOMIC_RELAXED);
    ranges[i].start = (uintptr_t)got;
    ranges[i].end = (uintptr_t)got + PageRound(new_size);
    Count(PageRound(new_size));
    break;
  }
  return got;
}

int HeapCounterAvailable(void) { return 1; }
size_t HeapBytesInUse(void) { return __atomic_load_n(&in_use, __ATOMIC_RELAXED); }
size_t HeapPeakBytes(void) { return __atomic_load_n(&peak, __ATOMIC_RELAXED); }
void HeapResetPeak(void) { __atomic_store_n(&peak, HeapBytesInUse(), __ATOMIC_RELAXED); }
size_t HeapGiveBacks(void) { return __atomic_load_n(&give_backs, __ATOMIC_RELAXED); }

#endif
