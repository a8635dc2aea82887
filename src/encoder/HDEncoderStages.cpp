// The stage-2 and stage-3 handlers the encoder builds, and the bits the row
// sizing reserves for a macroblock the fit loop raised.
#include <new>

#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoder.h"

namespace vog {

IJobHandler* HDEncoder::NewMainBodyHandler(const __HDEncMainBodyResStruct_t_& resources, long) {
    auto* handler = new (std::nothrow) HDEncMainBody();
    if (handler == nullptr) return nullptr;
    try {
        handler->InitEncoderMainBody(&resources, _RateControlType(m_RateControlType));
    } catch (...) {
        delete handler;
        return nullptr;
    }
    return handler;
}

IJobHandler* HDEncoder::NewBitStreamHandler(const __BitStreamGenResStruct_t_& resources, long) {
    auto* handler = new (std::nothrow) HDBitStreamGen();
    if (handler == nullptr) return nullptr;
    try {
        handler->InitBitStreamGen(&resources, _RateControlType(m_RateControlType));
    } catch (...) {
        delete handler;
        return nullptr;
    }
    return handler;
}

HDBitStreamGen* HDEncoder::AsBitStreamGen(IJobHandler* handler) { return dynamic_cast<HDBitStreamGen*>(handler); }

// Counted with the coder stage 3 writes with, so that the room reserved for a
// raised macroblock is exactly what it takes.
uint32_t HDEncoder::RaisedMacroblockBits(uint32_t mb, int level) const {
    const HDBitStreamGen* coder = m_stage3HandlerCount > 0 ? AsBitStreamGen(m_stage3Handlers[0]) : nullptr;
    if (coder == nullptr || !coder->Ready() || m_mbColumns == 0)
        return m_estimatedBits[size_t(mb) * kQuantLevels + size_t(level)];
    const MBCoderTables& t = coder->CoderTables();
    const size_t mbShorts = size_t(t.blocks) * 64;
    const short* coefs = m_coefficients.data() + size_t(mb) * mbShorts;
    const short* previous = mb % m_mbColumns == 0 ? nullptr : coefs - mbShorts;
    return CountMacroblockBits(t, coefs, previous, unsigned(level), m_lastCoefficient.get() + size_t(mb) * t.blocks);
}

}  // namespace vog
