#include "encoder/LLLMController.h"

#include <cmath>
#include <vector>

namespace vog {

int32_t LLLMController::AssignModelParams(const __LLMVariablesStruct_t_* model) {
    if (model == nullptr || model->rHat == nullptr || model->qHat == nullptr || model->intercept == nullptr ||
        model->slope == nullptr || model->flat == nullptr)
        return -8;
    m_rHat = model->rHat;
    m_qHat = model->qHat;
    m_intercept = model->intercept;
    m_slope = model->slope;
    m_flat = model->flat;
    m_fixedBits = model->fixedBits;
    return 0;
}

int32_t LLLMController::DoRateControl(uint16_t*, uint16_t*, bool firstPass, long, unsigned long width,
                                      unsigned long height) {
    return LambdaConsRDOpt(firstPass, width, height);
}

int32_t LLLMController::LambdaConsRDOpt(bool firstPass, unsigned long, unsigned long) {
    if (m_rHat == nullptr) return -8;
    const size_t n = size_t(m_mbRows) * m_mbPerRow;
    // Sized by the field itself: a picture size that disagrees with the field
    // geometry must not leave the arrays short.
    std::vector<double> p(n), w(n);
    constexpr double kProbe = -5.0;
    double s1 = 0.0, s0 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (m_flat[i] != 0) continue;
        const double a = m_intercept[i];
        // A modelled macroblock falls with the scale; a slope that does not
        // is taken as barely falling rather than given to ln of a non-positive value.
        const double b = m_slope[i] < -1e-9 ? m_slope[i] : -1e-9;
        p[i] = a - std::log(2.0) + std::log(-b);
        w[i] = 1.0 / (2.0 - b);
        s1 += std::exp(a + b * (p[i] + kProbe) * w[i]);
        s0 += std::exp(a + b * p[i] * w[i]);
    }
    if (!(s1 > 0.0) || !(s0 > 0.0)) return 0;  // every macroblock flat: nothing to plan
    const double l1 = std::log(s1), l0 = std::log(s0);
    const double k = (l1 - l0) / kProbe;  // slope of ln bits against ln lambda
    // The remaining target is signed: fixed bits above the target leave none,
    // and one bit stands in for none so that its logarithm exists.
    const int64_t remaining = int64_t(m_targetBits) - int64_t(m_fixedBits);
    const double t = remaining > 0 ? double(remaining) : 1.0;
    const double lnT = double(std::log(float(t)));
    const double c = k != 0.0 ? (lnT - l1 + kProbe * k) / k : 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (m_flat[i] != 0) continue;
        const double b = m_slope[i] < -1e-9 ? m_slope[i] : -1e-9;
        const double x = (p[i] + c) * w[i];
        m_qHat[i] = std::exp(x);
        m_rHat[i] = std::exp(m_intercept[i] + b * x);
        sum += m_rHat[i];
    }
    if (!firstPass) {
        sum *= 1.004;
        if (sum > t) {
            const double f = t / sum;
            for (size_t i = 0; i < n; ++i)
                if (m_flat[i] == 0) m_rHat[i] *= f;
        }
    }
    return 0;
}

}  // namespace vog
