// Demo: initialises the SDK and shows what a caller can ask of it without an
// encoder or decoder: version, processor level, profiles and buffer sizes.
#include <cstdio>

#include "sdk/VOG_SDK.h"
#include "sdk/ProfileTable.h"
#include "threads/CpuDetect.h"

int main() {
    uint32_t major = 0, minor = 0, revision = 0, build = 0;
    char stage = '?';
    VOG_GetVersion(&major, &minor, &revision, &build, &stage);
    std::printf("VOG SDK %u.%u.%u%c%u\n", major, minor, revision, stage, build);

    const int32_t status = VOG_Initialize();
    char text[60];
    VOG_GetErrorString(status, text);
    std::printf("VOG_Initialize: %d (%s)\n", status, text);
    if (status != 0) return 1;
    std::printf("processor: %s, capabilities 0x%08X, SIMD level %d\n\n", vog::get_cpu_brand().c_str(),
                vog::get_cpu_capabilities(), vog::GetSimdLevel());

    std::printf("%-6s %-9s %-8s %-11s %4s %12s %14s\n", "ID", "label", "family", "raster", "bits", "frame bytes",
                "buffer bytes");
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
        VOG_CompressedParams_t cp;
        const bool ri = vog::IsResolutionIndependentID(id);
        VOG_MakeCompressedParamsRI(&cp, id, ri ? 3840 : 0, ri ? 2160 : 0, 1, e->bitDepth);
        const bool rgb = id == 1256 || id == 1270;
        const bool interlaced = id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260;
        VOG_UncompressedParams_t up;
        // 8-bit 4:2:2 YCbCr, or 16-bit RGB / 4:4:4 YCbCr for the 4:4:4 profiles.
        const uint32_t order = !rgb ? 2 : id == 1256 ? 4 : 0x2000;
        VOG_MakeUncompressedParams(&up, rgb ? 0x4 : 0x1, order, interlaced ? 1 : 64, 0, 0, 0);
        char raster[16];
        if (ri)
            std::snprintf(raster, sizeof raster, "3840x2160*");
        else
            std::snprintf(raster, sizeof raster, "%ux%u%c", e->width, e->height, interlaced ? 'i' : 'p');
        std::printf("%-6u %-9s %-8s %-11s %4u %12u %14u\n", id, e->label, e->family, raster, e->bitDepth,
                    VOG_GetCompressedBufferSize(&cp), VOG_GetUncompressedBufferSize(&cp, &up, 1));
    }
    std::printf("\n* resolution-independent: frame size scales with the picture (3840x2160 shown)\n");
    return 0;
}
