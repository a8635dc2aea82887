// The stage-2 and stage-3 handlers the encoder builds, and the bits the row
// sizing reserves for a macroblock the fit loop raised.
#include "encoder/HDEncoder.h"

namespace vog {

IJobHandler* HDEncoder::NewMainBodyHandler(const __HDEncMainBodyResStruct_t_&, long) { return nullptr; }

IJobHandler* HDEncoder::NewBitStreamHandler(const __BitStreamGenResStruct_t_&, long) { return nullptr; }

HDBitStreamGen* HDEncoder::AsBitStreamGen(IJobHandler*) { return nullptr; }

uint32_t HDEncoder::RaisedMacroblockBits(uint32_t mb, int level) const {
    return m_estimatedBits[size_t(mb) * kQuantLevels + size_t(level)];
}

}  // namespace vog
