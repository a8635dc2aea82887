// What the demo's commands share: reading files, PPM pictures, options and
// the SDK's status texts. Every reader answers a sentence saying what is
// wrong with its input, or an empty string.
#ifndef VOG_TOOLS_DEMO_IO_H
#define VOG_TOOLS_DEMO_IO_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/TestPicture.h"

namespace vogdemo {

std::string StatusText(int32_t status);

// The whole file, or a sentence why it cannot be read (an empty file too:
// no command has use for one; a folder is named as one, as an output is).
std::string ReadFile(const std::string& path, std::vector<uint8_t>& bytes);

// "cannot write PATH: REASON", the reason from errno.
std::string CannotWrite(const std::string& path);

// Opens `path` for writing. An existing regular file is replaced only when
// `replace` is set (the commands' --force); otherwise the open fails, without
// touching the file, and `problem` says so. A path that is there and is no
// regular file, such as the null device or a pipe, is written as it is; a
// folder is refused. Creation and the check are one step, so a file made
// meanwhile is not overwritten either.
std::FILE* OpenOutput(const std::string& path, bool replace, std::string& problem);

// "" when `path` may be written, else the sentence OpenOutput would give (a
// folder, or a regular file kept without `replace`): lets a command refuse
// before its work rather than after it.
std::string ExistingOutputProblem(const std::string& path, bool replace);

// Whether the two paths name one file, so that writing the output would
// destroy the input; a sentence saying so, or "".
std::string SameFileProblem(const std::string& input, const std::string& output);

// A P6 picture: its size, maximum value and samples (one byte each up to a
// maximum of 255, else two, most significant first).
struct Ppm {
    uint32_t width = 0, height = 0, maxValue = 0;
    const uint8_t* samples = nullptr;  // inside the file's bytes
    // Pixel (x, y) scaled by the maximum value the file states.
    vogpic::Rgb At(uint32_t x, uint32_t y) const;
};
std::string ParsePpm(const std::vector<uint8_t>& file, Ppm& out);

// Writes a P6 picture (replacing an existing file only when `replace` is
// set) of w x h pixels of `at(x, y)` (R'G'B' 0..1) with the
// maximum value `maxValue` (two bytes a sample above 255). `progress`, when
// given, is called with the lines written so far.
template <class Source>
std::string WritePpm(const std::string& path, bool replace, uint32_t w, uint32_t h, const Source& at,
                     uint32_t maxValue = 255, void (*progress)(uint32_t done, uint32_t lines) = nullptr) {
    std::string opened;
    std::FILE* f = OpenOutput(path, replace, opened);
    if (f == nullptr) return opened;
    std::fprintf(f, "P6\n%u %u\n%u\n", w, h, maxValue);
    const size_t sampleBytes = maxValue > 255 ? 2 : 1;
    std::vector<uint8_t> line(size_t(w) * 3 * sampleBytes);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const vogpic::Rgb c = at(x, y);
            const double rgb[3] = {c.r, c.g, c.b};
            for (size_t i = 0; i < 3; ++i) {
                const long v = std::lround(std::clamp(rgb[i], 0.0, 1.0) * maxValue);
                uint8_t* q = &line[(3 * size_t(x) + i) * sampleBytes];
                if (sampleBytes == 1) q[0] = uint8_t(v);
                else q[0] = uint8_t(v >> 8), q[1] = uint8_t(v);
            }
        }
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        if (progress != nullptr) progress(y + 1, h);
    }
    if (!ok) {
        const std::string problem = CannotWrite(path);
        std::fclose(f);
        return problem;
    }
    if (std::fclose(f) != 0) return CannotWrite(path);
    return "";
}

// Options after the fixed arguments of a command: "--name value" for the
// names in `valued`, "--name" alone for those in `flags`.
struct Options {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    bool Has(const std::string& name) const { return values.count(name) != 0; }
};
std::string ParseOptions(int argc, char** argv, int first, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags, Options& out);

// The layouts the demo offers: the shared packers' ones, then the 4:4:4
// Y'CbCr ones that profile 1270 codes and decodes (the SDK's 4:4:4 Y'CbCr
// order, and its order of unclamped output codes). Null when no layout has
// the name.
const vogpic::LayoutInfo* DemoLayouts(size_t* count);
const vogpic::LayoutInfo* FindDemoLayout(const std::string& name);

// A decimal number from min to max, or a sentence naming the option.
std::string ParseNumber(const std::string& option, const std::string& text, uint32_t min, uint32_t max,
                        uint32_t& out);

// "WIDTHxHEIGHT", each from 1 to 65535.
std::string ParseSize(const std::string& option, const std::string& text, uint32_t& w, uint32_t& h);

}  // namespace vogdemo

#endif
