// Unit of encoder work.
#include "threads/Job.h"

#include <cstring>

namespace {

// Copies with a bound and always terminates the copy.
void CopyText(char* out, std::size_t size, const char* text) {
    // A null buffer or a size of zero writes nothing, not even a terminator.
    if (out == nullptr || size == 0) return;
    std::size_t length = text == nullptr ? 0 : std::strlen(text);
    // The copy is cut to leave room for the terminator. For example, size 256 and a 300-character
    // text gives 255 characters copied and '\0' at index 255.
    if (length >= size) length = size - 1;
    if (length != 0) std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

Job::Job() = default;

// Members start from their defaults and are then assigned. m_failureSignal is never assigned, so a
// copy has no failure signal.
Job::Job(const Job& other) { *this = other; }

Job& Job::operator=(const Job& other) {
    if (this == &other) return *this;
    m_type = other.m_type;
    // An atomic cannot be copied directly, so the status is loaded and stored as a plain value.
    m_status.store(other.m_status.load());
    m_errorCode = other.m_errorCode;
    std::memcpy(m_errorText, other.m_errorText, sizeof m_errorText);
    m_identifier = other.m_identifier;
    m_codecJob = other.m_codecJob;
    return *this;
}

int32_t Job::SetCodecJob(void* codecJob) {
    m_codecJob = codecJob;
    return 0;
}

int32_t Job::GetCodecJob(void** codecJob) const {
    if (codecJob != nullptr) *codecJob = m_codecJob;
    return 0;
}

int32_t Job::SetJobType(long type) {
    m_type = type;
    return 0;
}

// The pointer argument is ignored; the type is only returned.
long Job::GetJobType(long*) const { return m_type; }

int32_t Job::SetJobIdentifier(long identifier) {
    // The identifier is narrowed to 32 bits.
    m_identifier = static_cast<int32_t>(identifier);
    return 0;
}

int32_t Job::SetJobStatus(_JobStatus_t_ status) {
    // Release, not sequentially consistent: a list's refresh stores to every
    // job, and a fenced store each would wait for its cache line in turn.
    m_status.store(status, std::memory_order_release);
    // Only a failure raises the flag. Setting any other status later does not lower it.
    if (status == kJobFailed && m_failureSignal != nullptr) m_failureSignal->store(true, std::memory_order_release);
    return 0;
}

int32_t Job::SetJobError(long code) {
    m_errorCode = static_cast<int32_t>(code);
    return 0;
}

int32_t Job::SetJobErrorString(const char* text) {
    CopyText(m_errorText, sizeof m_errorText, text);
    return 0;
}

int32_t Job::GetJobErrorString(char* out, std::size_t size) const {
    CopyText(out, size, m_errorText);
    return 0;
}

int32_t Job::clearJobErrorString() {
    // Cleared means a single space, not an empty text.
    CopyText(m_errorText, sizeof m_errorText, " ");
    return 0;
}
