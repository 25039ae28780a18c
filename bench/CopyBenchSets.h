#pragma once

// What the copy benchmarks of both systems share: the two sets of files they
// copy, and the figures they give of their rounds.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kx::bench {

struct DataSet {
    const char* name; // for --set and the RESULT lines
    const char* title;
    int files;
    std::uint64_t bytes; // in all
};

// The two sets, for --set and the RESULT lines.
inline const DataSet copySets[] = {
    {"large", "200 files, 64 MiB in all", 200, 64ull << 20},
    {"small", "5000 files of 4 KiB", 5000, 5000ull * 4096},
};

// Bytes that no file system can compress or share.
inline std::string noise(std::size_t size, std::uint64_t& state) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&bytes[i], &state, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

inline void makeSource(const std::filesystem::path& folder, const DataSet& set) {
    std::filesystem::create_directories(folder);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const std::uint64_t each = set.bytes / static_cast<std::uint64_t>(set.files);
    const std::uint64_t extra = set.bytes % static_cast<std::uint64_t>(set.files);
    for (int i = 0; i < set.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "FILE%04d.DAT", i);
        const std::size_t size = each + (static_cast<std::uint64_t>(i) < extra ? 1 : 0);
        std::ofstream(folder / name, std::ios::binary) << noise(size, state);
    }
}

inline std::uint64_t totalBytes(const std::filesystem::path& folder, int& files) {
    std::uint64_t bytes = 0;
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bytes += entry.file_size();
        ++files;
    }
    return bytes;
}

// Ends the benchmark when folder does not hold the whole set.
inline void check(const std::filesystem::path& folder, const DataSet& set, const char* who) {
    int files = 0;
    const std::uint64_t bytes = totalBytes(folder, files);
    if (files != set.files || bytes != set.bytes) {
        std::fprintf(stderr, "%s copied %d files, %llu bytes\n", who, files,
                     static_cast<unsigned long long>(bytes));
        std::exit(1);
    }
}

// The options both copy benchmarks take: --rounds N, --dir FOLDER and
// --set large|small.
struct CopyOptions {
    int rounds;
    std::filesystem::path parent = std::filesystem::temp_directory_path();
    std::string only = {}; // the set to run; empty: both
    // Takes the option at argv[i], and its value, and returns true; false
    // when it is none of these.
    bool take(int& i, int argc, char** argv) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else if (arg == "--set" && i + 1 < argc &&
                 (std::strcmp(argv[i + 1], "large") == 0 || std::strcmp(argv[i + 1], "small") == 0))
            only = argv[++i];
        else
            return false;
        return true;
    }
};

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- figures ----------------------------------------------------------------

// The value below which a share q (0 to 1) of values lies, between neighbours.
inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline double median(const std::vector<double>& values) {
    return quantile(values, 0.5);
}

// The middle half of the rounds as a share of the median, in percent.
inline double spreadPercent(const std::vector<double>& values) {
    return (quantile(values, 0.75) - quantile(values, 0.25)) / median(values) * 100;
}

// The ratios a/b round by round: of two copies made one just after the
// other, so that a stretch in which the whole machine is slower moves both.
inline std::vector<double> ratiosPerRound(const std::vector<double>& a,
                                          const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return ratios;
}

} // namespace kx::bench
