// Debugging aids of the encoder's first two stages: raw coefficient rows,
// coefficient statistics and rate-control choices written to (and
// coefficient rows read from) files of fixed names in the working
// directory. Nothing in the encoder calls them; they are for a developer's
// own build and use from one thread.
#include <cstdio>
#include <cstring>

#include "encoder/HDEncMainBody.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

constexpr size_t kValuesPerMacroblock = 768;  // 12 blocks of 64
constexpr long kFrameBytes = 8160L * long(kValuesPerMacroblock) * 2;  // 8160 12-block macroblocks

std::FILE* g_coefFile = nullptr;
long g_coefFrame = 0;

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

void InputFormatAndFDCTRes::DumpCoefs(short* coefs, int nMB) {
    if (coefs == nullptr || nMB <= 0) return;
    FileCloser out{std::fopen("dctCoefs.dat", "ab")};
    if (out.file == nullptr) return;
    std::fwrite(coefs, sizeof(short), size_t(nMB) * kValuesPerMacroblock, out.file);
}

int32_t InputFormatAndFDCTRes::ReadCoefs(short* coefs, int nMB, int call, int calls) {
    if (call < 0 || calls < 1 || call >= calls) return kErrFile;
    if (call == 0) {
        if (g_coefFile != nullptr) std::fclose(g_coefFile);
        g_coefFile = std::fopen("yuvDCTCoefs.dat", "rb");
        if (g_coefFile != nullptr && std::fseek(g_coefFile, g_coefFrame * kFrameBytes, SEEK_SET) != 0) {
            std::fclose(g_coefFile);
            g_coefFile = nullptr;
        }
    }
    int32_t status = kErrFile;
    if (g_coefFile != nullptr && coefs != nullptr && nMB >= 0) {
        // Only the caller's nMB macroblocks are written; what a short file
        // leaves unread is cleared rather than left stale.
        const size_t wanted = size_t(nMB) * kValuesPerMacroblock;
        const size_t got = std::fread(coefs, sizeof(short), wanted, g_coefFile);
        if (got < wanted) std::memset(coefs + got, 0, (wanted - got) * sizeof(short));
        status = got == wanted ? kSuccessful : kErrFile;
    }
    if (call == calls - 1) {
        if (g_coefFile != nullptr) std::fclose(g_coefFile);
        g_coefFile = nullptr;
        ++g_coefFrame;
    }
    return status;
}

void HDEncMainBody::DumpDCTStats() {
    if (m_job == nullptr || m_job->coefStats == nullptr) return;
    const size_t mbs = size_t(m_res.mbRowsPerField) * m_res.mbColumns;
    FileCloser out{std::fopen("dct_stat.bin", "ab")};
    if (out.file == nullptr) return;
    std::fwrite(m_job->coefStats, sizeof(uint16_t), mbs * kStatClasses, out.file);
}

void HDEncMainBody::DumpRDOptResults(_zelBool estimate, int jobIndex) {
    if (m_job == nullptr || m_job->quantLevels == nullptr || m_job->estimatedBits == nullptr ||
        m_job->dcBits == nullptr || m_res.acBitLengths == nullptr)
        return;
    const char* suffix = estimate == 1 ? "_est" : "_true";
    char name[64];
    std::snprintf(name, sizeof name, "qStar%s%d.txt", suffix, jobIndex);
    FileCloser levels{std::fopen(name, "a")};
    std::snprintf(name, sizeof name, "bAtQStar%s%d.bin", suffix, jobIndex);
    FileCloser costs{std::fopen(name, "ab")};
    std::snprintf(name, sizeof name, "zero_level%s%d.bin", suffix, jobIndex);
    FileCloser zeros{std::fopen(name, "ab")};
    if (levels.file == nullptr || costs.file == nullptr || zeros.file == nullptr) return;
    const __HDEncMainBodyJobStruct_t_& rec = *m_job;
    ForEachJobMacroblock(jobIndex, [&](uint32_t mb, uint32_t) {
        std::fprintf(levels.file, "%d\n", int(rec.quantLevels[mb]));
        std::fwrite(rec.estimatedBits + size_t(mb) * kQuantLevels, sizeof(uint16_t), kQuantLevels, costs.file);
        const uint16_t zero = uint16_t(m_res.acBitLengths[0] + rec.dcBits[mb]);
        std::fwrite(&zero, sizeof zero, 1, zeros.file);
    });
}

}  // namespace vog
