#include "Platform/LoadableModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

using Platform::LoadableModule;

namespace {

struct ModuleCase {
    const char* file;
    const char* symbol;
    bool resolves;
    const char* error; // a part of error() when it does not
};

class LoadableModuleCases : public testing::TestWithParam<ModuleCase> {};

TEST_P(LoadableModuleCases, ResolvesOrSaysWhy)
{
    const ModuleCase c = GetParam();
    LoadableModule module(QString::fromLatin1(c.file));
    void* entry = module.resolve(c.symbol);
    EXPECT_EQ(entry != nullptr, c.resolves) << module.error().toStdString();
    if (!c.resolves) {
        EXPECT_TRUE(module.error().contains(QString::fromLatin1(c.error))) << module.error().toStdString();
    }
    // Asking again gives the same answer without loading again.
    EXPECT_EQ(module.resolve(c.symbol), entry);
}

INSTANTIATE_TEST_SUITE_P(Modules, LoadableModuleCases,
                         testing::Values(ModuleCase{"morvex-heif.so", "morvexHeifCodec", true, ""},
                                         ModuleCase{"morvex-heif.so", "noSuchEntry", false, "has no noSuchEntry"},
                                         ModuleCase{"morvex-missing.so", "anything", false, "morvex-missing.so was not found"}));

// A file that is not a module, beside the executable (the first place looked in).
TEST(LoadableModule, AFileThatIsNotAModuleIsRefusedWithTheLoadersReason)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("morvex-not-a-module.so"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    LoadableModule module(QStringLiteral("morvex-not-a-module.so"));
    EXPECT_EQ(module.resolve("anything"), nullptr);
    EXPECT_FALSE(module.error().isEmpty());
    EXPECT_FALSE(module.error().contains(QStringLiteral("was not found")));
    QFile::remove(path);
}

// Whether the page at `address` is in memory, from /proc/self/pagemap.
bool resident(const void* address)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::uint64_t entry = 0;
    const off_t at = off_t(reinterpret_cast<std::uintptr_t>(address) / std::uintptr_t(page) * sizeof entry);
    const bool read = fd >= 0 && ::pread(fd, &entry, sizeof entry, at) == ssize_t(sizeof entry);
    if (fd >= 0)
        ::close(fd);
    return read && (entry >> 63) != 0;
}

// The text recogniser's module, which no other test here loads: what it maps is its own.
LoadableModule& recogniserModule()
{
    static LoadableModule module(QStringLiteral("morvex-tesseract.so"));
    return module;
}

TEST(LoadableModule, GivingBackItsCodeLeavesItOutOfMemoryUntilItRunsAgain)
{
    LoadableModule& module = recogniserModule();
    const auto* entry = static_cast<const volatile unsigned char*>(module.resolve("morvexCreateTextRecognizer"));
    ASSERT_NE(entry, nullptr) << module.error().toStdString();
    (void)*entry; // its page read in
    ASSERT_TRUE(resident(const_cast<const unsigned char*>(entry)));
    module.releaseCode();
    EXPECT_FALSE(resident(const_cast<const unsigned char*>(entry)));
    (void)*entry;
    EXPECT_TRUE(resident(const_cast<const unsigned char*>(entry)));
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime calls these on every allocation (its header is not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

std::atomic<bool> g_counting{false};
std::atomic<long> g_blocks{0};
void countBlock(const volatile void*, std::size_t)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_blocks.fetch_add(1, std::memory_order_relaxed);
}
void ignoreFree(const volatile void*) {}
#endif

// It runs when text recognition has gone idle, after the heap's last trim: blocks it made and
// freed would stay resident with the allocator. A process maps thousands of regions.
TEST(LoadableModule, GivingBackItsCodeMakesNoHeapBlocksForTheRegionsTheProcessMaps)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts heap blocks through the address sanitizer's allocator hooks";
#else
    LoadableModule& module = recogniserModule();
    ASSERT_NE(module.resolve("morvexCreateTextRecognizer"), nullptr) << module.error().toStdString();
    // Pages of alternating protection: each one a region of its own.
    constexpr int regions = 4000;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    void* area = ::mmap(nullptr, page * regions, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    for (int i = 0; i < regions; i += 2)
        ::mprotect(static_cast<char*>(area) + std::size_t(i) * page, page, PROT_READ);
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(countBlock, ignoreFree) != 0;
    ASSERT_TRUE(hooked);
    g_blocks = 0;
    g_counting = true;
    module.releaseCode();
    g_counting = false;
    ::munmap(area, page * regions);
    EXPECT_LT(g_blocks.load(), 50) << "heap blocks made while giving back the code";
#endif
}

} // namespace
