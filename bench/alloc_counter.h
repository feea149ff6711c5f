// Counts heap allocations made while a scope is open, for benchmarks that
// must show a path allocates nothing. Links into one benchmark binary only:
// it replaces malloc and calloc for the whole process.
#ifndef KQZ_BENCH_ALLOC_COUNTER_H
#define KQZ_BENCH_ALLOC_COUNTER_H

// Allocations (malloc, calloc, realloc, operator new) since the process started.
extern "C" long KqzAllocationCount(void);

namespace alloccount {

inline long Allocations() { return KqzAllocationCount(); }

// Allocations made between construction and Count().
class Window {
 public:
  Window() : start_(Allocations()) {}
  long Count() const { return Allocations() - start_; }

 private:
  long start_;
};

}  // namespace alloccount

#endif
