/* Counts the process's heap allocations. Plain builds replace the C
 * allocator's entry points with counting ones that forward to glibc's own;
 * operator new goes through malloc and is counted with it. A sanitizer
 * brings its own allocator, which must stay the only one: there the count
 * comes from the sanitizer's allocation hook instead. */
#include <stdatomic.h>
#include <stddef.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KQZ_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KQZ_SANITIZER_ALLOCATOR 1
#endif
#endif

static atomic_long gAllocations;

static void CountOne(void) { atomic_fetch_add_explicit(&gAllocations, 1, memory_order_relaxed); }

long KqzAllocationCount(void) { return atomic_load_explicit(&gAllocations, memory_order_relaxed); }

#ifdef KQZ_SANITIZER_ALLOCATOR

/* The sanitizers' common allocator interface. */
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));

static void OnAllocation(const volatile void *pointer, size_t size) {
  (void)pointer;
  (void)size;
  CountOne();
}

/* The sanitizers refuse to install one hook without the other. */
static void OnRelease(const volatile void *pointer) { (void)pointer; }

__attribute__((constructor)) static void InstallHook(void) {
  __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnRelease);
}

#else

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);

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

#endif
