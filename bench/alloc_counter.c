/* Replaces the C allocator's entry points with counting ones that forward to
 * glibc's own; operator new goes through malloc and is counted with it. */
#include <stdatomic.h>
#include <stddef.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);

static atomic_long gAllocations;

static void CountOne(void) { atomic_fetch_add_explicit(&gAllocations, 1, memory_order_relaxed); }

long KqzAllocationCount(void) { return atomic_load_explicit(&gAllocations, memory_order_relaxed); }

void *malloc(size_t size) {
  CountOne();
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  CountOne();
  return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size) {
  CountOne();
  return __libc_realloc(pointer, size);
}
