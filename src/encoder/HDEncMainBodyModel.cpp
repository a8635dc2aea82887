// Stage 2 of the model path: one job per field fits the bit model of every
// macroblock, lets the model controller plan scales and bits, checks the plan
// against exact counts and leaves it in the field's tables for stage 3.
#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/LLLMController.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

int32_t HDEncMainBody::SetUpTrackBits() {
    auto* controller = dynamic_cast<LLLMController*>(m_controller.get());
    if (m_job == nullptr || controller == nullptr || m_bitStreamGen == nullptr) return kErrNoInitialization;
    controller->SetTargetBitRate(m_targetBits);
    m_bitStreamGen->SetJobStruct(m_job);
    if (!m_bitStreamGen->ModelFieldReady()) return kErrNoInitialization;
    m_bitStreamGen->ComputeModelParams();
    __LLMVariablesStruct_t_ model;
    m_bitStreamGen->GetModelParam(&model);
    if (model.simpleFrame != 0) return m_bitStreamGen->SetSimpleFrame();
    int32_t status = controller->AssignModelParams(&model);
    if (status == kSuccessful)
        status = controller->DoRateControl(nullptr, nullptr, true, 0, m_res.pictureWidth, m_res.pictureHeight);
    if (status != kSuccessful) return status;
    m_bitStreamGen->ValidateLLLMModel();
    status = controller->DoRateControl(nullptr, nullptr, false, 0, m_res.pictureWidth, m_res.pictureHeight);
    if (status != kSuccessful) return status;
    m_bitStreamGen->QsCeil();
    return kSuccessful;
}

}  // namespace vog
