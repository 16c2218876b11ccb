// A reading leaves tens of megabytes of small blocks in the heap of the thread that made them;
// the threads that free them end, and the heap is released afterwards. What was freed must go
// back to the system then, whichever thread freed it.

#include "Platform/FreedHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

long anonymousKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    }
    return -1;
}

// Sizes as a recogniser's: mostly tens of bytes, some up to a couple of kilobytes.
std::vector<void*> makeBlocks(std::mt19937& random)
{
    std::vector<void*> blocks;
    blocks.reserve(150000);
    for (int i = 0; i < 150000; ++i) {
        const std::size_t size = random() % 4 == 0 ? 16 + random() % 2000 : 16 + random() % 100;
        void* block = std::malloc(size);
        if (!block)
            break;
        std::memset(block, 1, size);
        blocks.push_back(block);
    }
    return blocks;
}

void freeAll(const std::vector<void*>& blocks)
{
    for (void* block : blocks)
        std::free(block);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string freedOn = argc > 1 ? argv[1] : "";
    if (freedOn != "another-thread" && freedOn != "the-releasing-thread") {
        std::fprintf(stderr, "usage: %s another-thread|the-releasing-thread\n", argv[0]);
        return 2;
    }
    Platform::configureHeap();
    std::mt19937 random(7);
    const long before = anonymousKb();
    std::vector<void*> blocks;
    std::thread([&] { blocks = makeBlocks(random); }).join();
    const long held = anonymousKb();
    std::shuffle(blocks.begin(), blocks.end(), random);
    if (freedOn == "another-thread")
        std::thread([&] { freeAll(blocks); }).join();
    else
        freeAll(blocks);
    Platform::releaseFreedHeap();
    const long after = anonymousKb();
    std::printf("anonymous memory: %ld kB before, %ld kB with the blocks, %ld kB after their release\n", before, held, after);
    if (held - before < 20000) {
        std::printf("the blocks took too little memory to tell\n");
        return 1;
    }
    // What stays is pages that free blocks share with ones in use: a few megabytes of the fifty.
    return after - before < (held - before) / 8 ? 0 : 1;
}
