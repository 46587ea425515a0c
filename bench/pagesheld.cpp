// Prints the memory that the given processes hold in kB, each physical page
// counted once however many of them map it, and counted in full however
// many other processes map it too.
//
//   pagesheld PID...
//
// PSS divides a shared page among every process on the machine that maps
// it, so a program's PSS shrinks when another program that uses the same
// libraries happens to run. This figure does not move with what else runs:
// it is the PSS the processes would have on a machine of their own (minus
// the few pages they would still share with the X server and the like).
//
// Needs the physical page numbers of /proc/PID/pagemap, which the kernel
// shows only to root: otherwise it says so on stderr and exits with 2.

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t PagePresent = std::uint64_t(1) << 63;
constexpr std::uint64_t PfnMask = (std::uint64_t(1) << 55) - 1;

struct Range
{
    std::uint64_t begin;
    std::uint64_t end;
};

// The address ranges of `pid` with anything resident. The reserved but
// untouched ones (browsers reserve gigabytes) are skipped: reading their
// page entries would take long and find nothing.
std::vector<Range> residentRanges(const std::string &pid)
{
    std::vector<Range> ranges;
    std::ifstream smaps("/proc/" + pid + "/smaps");
    std::string line;
    Range current{0, 0};
    while (std::getline(smaps, line)) {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " ", &begin, &end) == 2
            && line.find(':') > line.find(' ')) {
            current = {begin, end};
            continue;
        }
        unsigned long long rss = 0;
        if (std::sscanf(line.c_str(), "Rss: %llu", &rss) == 1 && rss > 0)
            ranges.push_back(current);
    }
    return ranges;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PID...\n", argv[0]);
        return 1;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::unordered_set<std::uint64_t> frames;
    std::uint64_t presentWithoutFrame = 0;
    std::vector<std::uint64_t> entries;
    for (int i = 1; i < argc; ++i) {
        const std::string pid = argv[i];
        const int fd = open(("/proc/" + pid + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // gone meanwhile
        for (const Range &range : residentRanges(pid)) {
            const std::uint64_t pages = (range.end - range.begin) / std::uint64_t(pageSize);
            entries.resize(pages);
            const off_t offset = off_t(range.begin / std::uint64_t(pageSize) * sizeof(std::uint64_t));
            const ssize_t bytes = pread(fd, entries.data(), pages * sizeof(std::uint64_t), offset);
            if (bytes <= 0)
                continue;
            for (std::size_t p = 0; p < std::size_t(bytes) / sizeof(std::uint64_t); ++p) {
                if (!(entries[p] & PagePresent))
                    continue;
                const std::uint64_t frame = entries[p] & PfnMask;
                if (frame == 0)
                    ++presentWithoutFrame;
                else
                    frames.insert(frame);
            }
        }
        close(fd);
    }
    if (frames.empty() && presentWithoutFrame > 0) {
        std::fprintf(stderr, "pagesheld: the kernel hides physical page numbers (not root)\n");
        return 2;
    }
    std::printf("%" PRIu64 "\n", std::uint64_t(frames.size()) * std::uint64_t(pageSize) / 1024);
    return 0;
}
