// zorvan-cli runs for a few milliseconds and then ends, so it never gives
// memory back: every allocation is a bump of a pointer in large blocks that
// ask for huge pages. On a long diary this makes loading several times faster
// than the general-purpose allocator, whose cost here is mostly page faults
// and bookkeeping for hundreds of thousands of small objects. The program's
// own libraries and tests use the ordinary allocator; only the executable
// links this file.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kBlock = size_t(64) << 20;
constexpr int kMaxBlocks = 256;

struct Range {
    char* begin;
    char* end;
};
Range blocks[kMaxBlocks];
int blockCount = 0;
char* next = nullptr;
char* limit = nullptr;

bool InArena(void* p) {
    for (int i = 0; i < blockCount; ++i)
        if (p >= blocks[i].begin && p < blocks[i].end) return true;
    return false;
}

bool NewBlock(size_t atLeast) {
    if (blockCount == kMaxBlocks) return false;
    size_t size =
        atLeast + kHugePage > kBlock ? (atLeast + 2 * kHugePage) & ~(kHugePage - 1) : kBlock;
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return false;
    auto aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) &
                                           ~(kHugePage - 1));
    ::madvise(aligned, size, MADV_HUGEPAGE);
    blocks[blockCount++] = {aligned, aligned + size};
    next = aligned;
    limit = aligned + size;
    return true;
}

void* Allocate(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (next) {
            auto p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(next) + alignment - 1) &
                                             ~(alignment - 1));
            if (p + size <= limit) {
                next = p + size;
                return p;
            }
        }
        if (!NewBlock(size + alignment)) break;
    }
    // Out of address space for blocks: fall back to the ordinary allocator.
    void* p = nullptr;
    if (::posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0)
        return nullptr;
    return p;
}

void Release(void* p) {
    if (p && !InArena(p)) std::free(p);
}

} // namespace

void* operator new(size_t size) {
    void* p = Allocate(size, alignof(std::max_align_t));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(size_t size, std::align_val_t al) {
    void* p = Allocate(size, static_cast<size_t>(al));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t al) {
    return operator new(size, al);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Release(p);
}
