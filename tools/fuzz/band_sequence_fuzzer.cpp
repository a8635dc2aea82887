// libFuzzer target: band compression and decompression through the
// component's dispatcher in random host sequences, from source maps of any
// row bytes and base address (built by the "fuzz" preset). It stops at a
// frame that differs from the one the same pixels packed and aligned give,
// and at a frame the component cannot draw back as the SDK decodes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/BaseCodecStub.h"
#include "resources/TarnResources.h"
#include "support/BandSequenceFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::Component stub = host::RegisterBaseCodecStub();  // kept, as instances open it in turn
    static host::Component component = [] {
        return host::RegisterComponent({host::FourCC("imco"), tarn::kCodecSubType, tarn::kCodecManufacturer},
                                       &TARN_ComponentDispatch, &tarn::TarnResourceFile());
    }();
    (void)stub;
    if (!dectest::FuzzBandSequenceOne(component, data, size)) std::abort();
    return 0;
}
