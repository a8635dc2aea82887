// Rate controller of the model path: every macroblock's bits follow
// R(Q) = exp(A + B ln Q); a closed-form Lagrange multiplier gives each
// modelled macroblock a continuous scale QHat and its planned bits RHat so
// that the field's planned bits meet its target.
#ifndef VOG_ENCODER_LLLMCONTROLLER_H
#define VOG_ENCODER_LLLMCONTROLLER_H

#include <cstdint>

#include "encoder/RDRateController.h"

namespace vog {

// The model handed from the model estimation to the controller.
struct __LLMVariablesStruct_t_ {
    uint8_t simpleFrame = 0;
    uint32_t fixedBits = 0;
    double* rHat = nullptr;
    double* qHat = nullptr;
    double* intercept = nullptr;
    double* slope = nullptr;
    uint8_t* flat = nullptr;
};

class LLLMController : public RDRateController {
public:
    LLLMController() = default;
    ~LLLMController() override = default;

    // Takes the model tables (not owned). 0; -8 when a table is missing.
    int32_t AssignModelParams(const __LLMVariablesStruct_t_* model);

    // Fills QHat and RHat of every modelled macroblock of the field. The
    // level and bit pointers and the job index are not used; width and height
    // are the picture's. With firstPass false the planned bits x 1.004 are
    // held to the remaining target. 0, or -8 without a model.
    int32_t DoRateControl(uint16_t* levels, uint16_t* bits, bool firstPass, long jobIndex, unsigned long width,
                          unsigned long height) override;
    int32_t LambdaConsRDOpt(bool firstPass, unsigned long width, unsigned long height);

private:
    double* m_intercept = nullptr;
    double* m_slope = nullptr;
    uint8_t* m_flat = nullptr;
    uint32_t m_fixedBits = 0;
    double* m_qHat = nullptr;
    double* m_rHat = nullptr;
};

}  // namespace vog

#endif
