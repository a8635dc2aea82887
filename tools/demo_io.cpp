/*
 * Gives the demo commands their shared file and text handling: SDK status text, whole-file reads,
 * opening an output without replacing a regular file unless asked, a guard against writing over
 * the input, a binary PPM parser, option and number parsing, and the demo's table of output
 * layouts. Each checker returns an empty string on success and otherwise a sentence naming the
 * problem, which callers print before stopping. OpenOutput runs ExistingOutputProblem before
 * opening and again after a failed open, to report a file made in between. ParsePpm leaves
 * Ppm::samples pointing into the caller's byte vector, so that vector must outlive the Ppm.
 */
#include "demo_io.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VOG_SDK.h"

namespace vogdemo {

// The number leads the SDK's message, so -1003 gives "-1003 " followed by the SDK's words for it.
std::string StatusText(int32_t status) {
    char text[60];
    VOG_GetErrorString(status, text);
    return std::to_string(status) + " " + text;
}

namespace {

// Both sides refuse a folder alike; `use` is "read" or "write".
std::string FolderProblem(const std::string& path, const char* use) {
    return path + " is a folder: name a file to " + use;
}

}  // namespace

std::string ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "cannot read " + path + ": " + std::strerror(errno);
    // Opening a folder for reading succeeds; only the read fails, and its
    // reason would not name the folder.
    struct stat st;
    // A failed fstat is not treated as an error; reading goes on and reports its own failure.
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return FolderProblem(path, "read");
    }
    uint8_t buffer[1 << 16];
    size_t n;
    // Cleared so a read error that sets no errno is reported as EIO rather than a stale reason.
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const int error = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (error != 0) return "cannot read " + path + ": " + std::strerror(error);
    if (bytes.empty()) return path + " is empty";
    return "";
}

std::string CannotWrite(const std::string& path) {
    // Read first; when errno is 0 the message carries no reason.
    const int error = errno;
    return "cannot write " + path + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

std::FILE* OpenOutput(const std::string& path, bool replace, std::string& problem) {
    problem = ExistingOutputProblem(path, replace);
    if (!problem.empty()) return nullptr;
    // A path that is there and is no regular file (the null device, a pipe)
    // is written as it is: nothing there is replaced. It is opened without
    // creating or truncating and judged on the open file, so a regular file
    // put there meanwhile is left as it was.
    errno = 0;
    // No O_CREAT or O_TRUNC, so a missing path fails here and falls through to fopen, and an
    // existing regular file is left untouched.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        // A failed fstat or a regular file closes this descriptor and falls through to the
        // create-or-replace path.
        if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            if (std::FILE* f = ::fdopen(fd, "wb")) return f;
            problem = CannotWrite(path);
            ::close(fd);
            return nullptr;
        }
        ::close(fd);
    }
    errno = 0;
    // "wbx" opens exclusively and fails when the file exists, so without replace a file made after
    // the check is not truncated.
    std::FILE* f = std::fopen(path.c_str(), replace ? "wb" : "wbx");
    if (f != nullptr) return f;
    const int error = errno;
    // Checked again so a file that appeared between the check and fopen is reported as existing
    // rather than by errno alone.
    problem = ExistingOutputProblem(path, replace);  // made meanwhile
    if (problem.empty()) {
        errno = error;
        problem = CannotWrite(path);
    }
    return nullptr;
}

std::string ExistingOutputProblem(const std::string& path, bool replace) {
    struct stat st;
    // A path that cannot be stat'ed, usually a missing one, is no problem here; opening it reports
    // any real failure.
    if (::stat(path.c_str(), &st) != 0) return "";
    if (S_ISDIR(st.st_mode)) return FolderProblem(path, "write");
    // Other kinds of path, such as devices and pipes, pass even without replace.
    if (S_ISREG(st.st_mode) && !replace) return path + " exists: give --force to replace it";
    return "";
}

std::string SameFileProblem(const std::string& input, const std::string& output) {
    struct stat a, b;
    // Textually equal paths count as the same even when missing; otherwise both must exist and
    // share device and inode, which catches links and other spellings of one file.
    const bool same = input == output || (::stat(input.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 &&
                                          a.st_dev == b.st_dev && a.st_ino == b.st_ino);
    if (!same) return "";
    return "the output " + output + " is the input file; name another output so the input is not overwritten";
}

vogpic::Rgb Ppm::At(uint32_t x, uint32_t y) const {
    // k is the pixel's first sample index; two-byte samples sit at byte 2*k. With width 4, pixel
    // (1, 2) gives k = (2*4+1)*3 = 27, so a 16-bit red sample is bytes 54 and 55.
    const size_t k = (size_t(y) * width + x) * 3;
    const double max = maxValue;
    if (maxValue < 256) return {samples[k] / max, samples[k + 1] / max, samples[k + 2] / max};
    // Two-byte samples are big-endian, scaled to 0..1 by the stated maximum.
    auto s = [&](size_t j) { return (samples[2 * j] << 8 | samples[2 * j + 1]) / max; };
    return {s(k), s(k + 1), s(k + 2)};
}

std::string ParsePpm(const std::vector<uint8_t>& b, Ppm& out) {
    if (b.empty()) return "is empty";
    if (b.size() < 2 || b[0] != 'P' || b[1] != '6') {
        if (b.size() >= 2 && b[0] == 'P' && b[1] == '3') return "is a plain-text (P3) PPM; only binary P6 is read";
        return "is not a P6 PPM picture (use --raw WIDTHxHEIGHT for raw samples)";
    }
    size_t i = 2;
    static const char* const kFields[3] = {"width", "height", "maximum value"};
    unsigned long values[3];
    // Width, height and maximum value are read in turn, each after any whitespace and '#'
    // comments.
    for (int field = 0; field < 3; ++field) {
        for (;;) {
            while (i < b.size() && std::isspace(b[i])) ++i;
            if (i < b.size() && b[i] == '#') {
                while (i < b.size() && b[i] != '\n') ++i;
                continue;
            }
            break;
        }
        if (i >= b.size()) return std::string("is truncated: its header ends before the ") + kFields[field];
        if (!std::isdigit(b[i])) return std::string("has a malformed header: its ") + kFields[field] + " is not a number";
        unsigned long v = 0;
        while (i < b.size() && std::isdigit(b[i])) {
            v = v * 10 + unsigned(b[i++] - '0');
            // Capping while accumulating keeps v far from overflow; the real limits are checked
            // after the loop.
            if (v > 1000000) return std::string("has a malformed header: its ") + kFields[field] + " is too large";
        }
        values[field] = v;
    }
    if (i >= b.size()) return "is truncated: it ends after its header";
    if (!std::isspace(b[i])) return "has a malformed header: its maximum value is not a number";
    // Exactly one whitespace byte ends the header; any more would be taken as sample data.
    ++i;  // the single whitespace after the maximum value
    if (values[0] == 0 || values[1] == 0) return "has no pixels (" + std::to_string(values[0]) + "x" +
                                                 std::to_string(values[1]) + ")";
    if (values[0] > 65535 || values[1] > 65535)
        return "is " + std::to_string(values[0]) + "x" + std::to_string(values[1]) +
               "; the demo reads pictures up to 65535 pixels on a side";
    if (values[2] == 0 || values[2] > 65535)
        return "states a maximum value of " + std::to_string(values[2]) + "; a PPM's lies from 1 to 65535";
    out.width = uint32_t(values[0]), out.height = uint32_t(values[1]), out.maxValue = uint32_t(values[2]);
    const size_t sampleBytes = out.maxValue < 256 ? 1 : 2;
    // For example 1920x1080 with maximum 1023 needs 1920*1080*3*2 = 12441600 bytes; bytes beyond
    // need are ignored.
    const size_t need = size_t(out.width) * out.height * 3 * sampleBytes;
    if (b.size() - i < need)
        return "is truncated: it holds " + std::to_string(b.size() - i) + " of the " + std::to_string(need) +
               " sample bytes of a " + std::to_string(out.width) + "x" + std::to_string(out.height) +
               " picture with maximum value " + std::to_string(out.maxValue);
    out.samples = b.data() + i;
    // Every sample is checked against the maximum; the pixel is k / 3, placed at (pixel % width,
    // pixel / width).
    for (size_t k = 0; k < need / sampleBytes; ++k) {
        const uint32_t v = sampleBytes == 1 ? out.samples[k] : uint32_t(out.samples[2 * k] << 8 | out.samples[2 * k + 1]);
        if (v > out.maxValue) {
            const size_t pixel = k / 3;
            return "has a sample of " + std::to_string(v) + " at pixel (" + std::to_string(pixel % out.width) + ", " +
                   std::to_string(pixel / out.width) + "), above the maximum value " +
                   std::to_string(out.maxValue) + " its header states";
        }
    }
    return "";
}

std::string ParseOptions(int argc, char** argv, int first, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags, Options& out) {
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        for (const std::string& n : names)
            if (n == name) return true;
        return false;
    };
    for (int i = first; i < argc; ++i) {
        const std::string name = argv[i];
        if (listed(flags, name)) {
            // A repeated flag is accepted, unlike a repeated valued option.
            out.flags[name] = true;
        } else if (listed(valued, name)) {
            if (i + 1 >= argc) return "option " + name + " needs a value";
            if (out.Has(name)) return "option " + name + " is given twice";
            // The next argument is taken as the value even when it looks like an option.
            out.values[name] = argv[++i];
        } else {
            std::string known;
            for (const std::string& n : valued) known += " " + n;
            for (const std::string& n : flags) known += " " + n;
            return "unknown option '" + name + "' (options:" + known + ")";
        }
    }
    return "";
}

const vogpic::LayoutInfo* DemoLayouts(size_t* count) {
    // Built once on first call, copying the shared vogpic layouts and adding six 4:4:4 Y'CbCr
    // ones: order 0x2000 under yuv444_ names and 0x4000 under yuv444full_ names. The returned
    // pointers stay valid for the program's run.
    static const std::vector<vogpic::LayoutInfo> layouts = [] {
        size_t n = 0;
        const vogpic::LayoutInfo* shared = vogpic::LayoutInfos(&n);
        std::vector<vogpic::LayoutInfo> all(shared, shared + n);
        for (uint32_t order : {0x2000u, 0x4000u}) {
            const bool full = order == 0x4000;
            all.push_back({full ? "yuv444full_16" : "yuv444_16", vogpic::Layout::YCbCr444_16_10_6, 0x4, order});
            // The decode command skips entries of component type 0x20000 for frames under 12 bits.
            all.push_back({full ? "yuv444full_12" : "yuv444_12", vogpic::Layout::YCbCr444_16_12_4, 0x20000, order});
            all.push_back({full ? "yuv444full_8" : "yuv444_8", vogpic::Layout::YCbCr444_8, 0x1, order});
        }
        return all;
    }();
    *count = layouts.size();
    return layouts.data();
}

const vogpic::LayoutInfo* FindDemoLayout(const std::string& name) {
    size_t n = 0;
    const vogpic::LayoutInfo* layouts = DemoLayouts(&n);
    for (size_t i = 0; i < n; ++i)
        if (name == layouts[i].name) return &layouts[i];
    return nullptr;
}

std::string ParseNumber(const std::string& option, const std::string& text, uint32_t min, uint32_t max,
                        uint32_t& out) {
    const std::string range = option + " takes a whole number from " + std::to_string(min) + " to " +
                              std::to_string(max) + ", not '" + text + "'";
    // At most 9 digits keeps v below 10^9, inside uint32_t; an empty text is refused.
    if (text.empty() || text.size() > 9) return range;
    uint32_t v = 0;
    for (char c : text) {
        // The cast keeps isdigit defined for negative chars; signs and spaces are refused.
        if (!std::isdigit(static_cast<unsigned char>(c))) return range;
        v = v * 10 + uint32_t(c - '0');
    }
    if (v < min || v > max) return range;
    out = v;
    return "";
}

std::string ParseSize(const std::string& option, const std::string& text, uint32_t& w, uint32_t& h) {
    // Splits at the first 'x': "1920x1080" gives w 1920, h 1080, while "1920x1080x2" fails because
    // "1080x2" is not a number.
    const size_t x = text.find('x');
    const std::string form = option + " takes WIDTHxHEIGHT (each 1 to 65535), not '" + text + "'";
    if (x == std::string::npos) return form;
    // Either half failing reports the whole WIDTHxHEIGHT form rather than ParseNumber's sentence.
    if (!ParseNumber(option, text.substr(0, x), 1, 65535, w).empty() ||
        !ParseNumber(option, text.substr(x + 1), 1, 65535, h).empty())
        return form;
    return "";
}

}  // namespace vogdemo
