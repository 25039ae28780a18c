// Start-up time and peak memory of the launcher against a bare Qt window,
// side by side in one run. Each round starts the programs one after the
// other, the launcher and the bare window taking turns at going first, and
// takes from each: the time from just before the program is started to its
// first completed poll (its own report, FirstPollReport.h), the processor
// time of the whole process until then, and its peak resident memory (VmHWM)
// half a second later, when the window has painted itself.
//
// A third program, the bare window with one label and one button
// (BareWindow --text), runs last in each round as a reference: the part of
// the launcher's figures that any window drawing text pays.
//
// Needs a display: run it under Xvfb (tools/bench.sh does).

#include "WindowProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kx::bench::median;
using kx::bench::WindowProcess;

// Peak memory is read this long after the first poll.
constexpr double SettleSeconds = 0.5;

struct Program {
    const char* title;
    std::string path;
    std::vector<std::string> arguments{};
    std::vector<double> start{}, processor{}, peakMiB{};
};

void measure(Program& program, const std::string& probe, const std::string& log) {
    WindowProcess process(program.path, program.arguments, probe, log);
    const kx::bench::FirstPoll poll = process.waitForFirstPoll(60);
    ::usleep(static_cast<useconds_t>(SettleSeconds * 1e6));
    program.start.push_back(poll.startSeconds);
    program.processor.push_back(poll.processorSeconds);
    program.peakMiB.push_back(static_cast<double>(process.peakResidentKiB()) / 1024);
}

void printRound(const char* label, const Program& a, const Program& b, const Program& c,
                double (*pick)(const std::vector<double>&)) {
    std::printf("%-7s", label);
    for (const auto* values : {&a.start, &b.start, &c.start})
        std::printf(" %8.1f", pick(*values) * 1e3);
    for (const auto* values : {&a.processor, &b.processor, &c.processor})
        std::printf(" %8.1f", pick(*values) * 1e3);
    for (const auto* values : {&a.peakMiB, &b.peakMiB, &c.peakMiB})
        std::printf(" %8.1f", pick(*values));
    std::printf("\n");
}

double last(const std::vector<double>& values) {
    return values.back();
}
double middle(const std::vector<double>& values) {
    return median(values);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "%s needs a display; run it under xvfb-run -a\n", argv[0]);
        return 2;
    }
    const kx::bench::WindowPrograms programs = kx::bench::builtWindowPrograms();
    const std::string log =
        (fs::temp_directory_path() / ("kx-bench-startup-" + std::to_string(::getpid()) + ".log"))
            .string();
    std::printf("kx_bench_startup: %d rounds, launcher %s\n", rounds, programs.launcher.c_str());

    Program launcher{.title = "launcher", .path = programs.launcher};
    Program bare{.title = "bare", .path = programs.bareWindow};
    Program text{.title = "text", .path = programs.bareWindow, .arguments = {"--text"}};

    // One round first to bring the libraries into the page cache; not counted.
    for (Program* program : {&launcher, &bare, &text}) {
        measure(*program, programs.probe, log);
        program->start.clear();
        program->processor.clear();
        program->peakMiB.clear();
    }

    std::printf("launcher: kx-launcher; bare: the bare window; text: the bare window with a "
                "label and a button\n");
    std::printf("%-7s %26s %26s %26s\n", "", "to first poll ms", "processor ms", "peak memory MiB");
    std::printf("%-7s", "round");
    for (int column = 0; column < 3; ++column)
        std::printf(" %8s %8s %8s", "launcher", "bare", "text");
    std::printf("\n");
    for (int round = 1; round <= rounds; ++round) {
        if (round % 2) {
            measure(launcher, programs.probe, log);
            measure(bare, programs.probe, log);
        } else {
            measure(bare, programs.probe, log);
            measure(launcher, programs.probe, log);
        }
        measure(text, programs.probe, log);
        printRound(std::to_string(round).c_str(), launcher, bare, text, last);
    }
    fs::remove(log);
    printRound("median", launcher, bare, text, middle);

    const double ls = median(launcher.start), bs = median(bare.start), ts = median(text.start);
    const double lp = median(launcher.processor), bp = median(bare.processor),
                 tp = median(text.processor);
    const double lm = median(launcher.peakMiB), bm = median(bare.peakMiB),
                 tm = median(text.peakMiB);
    std::printf("launcher/bare: start-up %.3f (processor %.3f; goal: at most 1.30), "
                "peak memory %.3f (goal: at most 1.20)\n",
                ls / bs, lp / bp, lm / bm);
    std::printf("launcher/text: start-up %.3f (processor %.3f), peak memory %.3f\n", ls / ts,
                lp / tp, lm / tm);
    // Lines for tools/bench.sh.
    std::printf("RESULT startup wall %.4f processor %.4f memory %.4f\n", ls / bs, lp / bp, lm / bm);
    std::printf("RESULT startup-text wall %.4f processor %.4f memory %.4f\n", ls / ts, lp / tp,
                lm / tm);
    return 0;
}
