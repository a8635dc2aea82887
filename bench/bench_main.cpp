// The benchmark program's entry: Google Benchmark's own flags, and
// --picture PATH (or --picture=PATH) for the photograph of the photo cases.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"

int main(int argc, char** argv) {
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--picture=", 10) == 0) {
            vogbench::PhotoPath() = argv[i] + 10;
        } else if (std::strcmp(argv[i], "--picture") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--picture needs a path\n");
                return 2;
            }
            vogbench::PhotoPath() = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Checked once before any benchmark runs, so that none of them falls
    // back to the generated picture unseen.
    if (vogbench::PhotoPath().empty()) {
        std::fprintf(stderr, "no photograph given (--picture PATH): the photo cases time the generated picture\n");
        benchmark::AddCustomContext("picture", "generated");
    } else {
        std::vector<uint8_t> rgb;
        const std::string problem = vogbench::ReadPhoto(1920, 1080, rgb);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
        benchmark::AddCustomContext("picture", vogbench::PhotoPath());
    }
    if (VOG_Initialize() != 0) {
        std::fprintf(stderr, "VOG_Initialize failed\n");
        return 1;
    }
    vogbench::RegisterDecodeCases();
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
