/*
 * Turns the caller's public buffer description into the engine's UncompInfo_t, checks it against a
 * profile record, and sizes the buffer. PopulateUncompInfo maps a public component order and
 * colour-volume flag to an internal order, colour space and volume code.
 * BaseCheckCompAndUncompInfos then applies its numbered rules to the record and description, while
 * the smaller predicates judge row bytes, levels, resolution and output roads. SizeRuleBytes
 * chains these steps: it picks the flag from the order, builds the description and record, runs
 * the tie and compatibility checks, then returns lines times row bytes plus the gap.
 * VOG_GetUncompressedBufferSize adds the remaining create-entry checks and returns 0 for anything
 * refused.
 */
#include "sdk/codec/UncompInfo.h"

#include <cstring>

#include "sdk/tables/ProfileTable.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// The internal orders with four components per pixel. CalcRowBytes counts four components for
// them, and PopulateUncompInfo sets the alpha words from this test.
bool IsFourComponentOrder(uint32_t order) {
    return order == DF_ORDER_ARGB || order == DF_ORDER_BGRA || order == DF_ORDER_4COMP_C ||
           order == DF_ORDER_4COMP_D;
}

// The three-component internal orders. Step 7 of the check ties them to IDs 1256 and 1270.
bool IsThreeComponentOrder(uint32_t order) { return order == DF_ORDER_3COMP_A || order == DF_ORDER_3COMP_B; }

bool IsYCbCr422Order(uint32_t order) { return order == DF_ORDER_Y0CbY1Cr || order == DF_ORDER_CbY0CrY1; }


}  // namespace

// Null pointers give kSdkInvalidValue and an unknown public order gives kSdkBadUncompressedParams.
// In both cases neither output is written; both are written only on success.
int32_t PopulateUncompInfo(UncompInfo_t* info, ColorVolume* volume, uint32_t componentType,
                           uint32_t colorVolumeFlag, uint32_t publicOrder, uint32_t widthSource,
                           uint32_t resolution, uint32_t fieldOrder) {
    if (info == nullptr || volume == nullptr) return kSdkInvalidValue;
    uint32_t order, colorSpace, components;
    ColorVolume cv;
    switch (publicOrder) {
        case DF_ORDER_Y0CbY1Cr:
        case DF_ORDER_CbY0CrY1:
        case DF_PUBLIC_ORDER_Y0CbY1Cr_FULL:
        case DF_PUBLIC_ORDER_CbY0CrY1_FULL:
            // The two unclamped public 4:2:2 orders map onto the plain internal orders, which is
            // why later checks that must tell them apart also take publicOrder.
            order = publicOrder == DF_PUBLIC_ORDER_Y0CbY1Cr_FULL   ? uint32_t(DF_ORDER_Y0CbY1Cr)
                    : publicOrder == DF_PUBLIC_ORDER_CbY0CrY1_FULL ? uint32_t(DF_ORDER_CbY0CrY1)
                                                                   : publicOrder;
            colorSpace = DF_COLORSPACE_YCBCR_709;
            components = 1;
            // Flag 1 maps to volume 0, 4 to 2 and 16 to 4. Any other flag, 32 included, maps to 5,
            // which is what SizeRuleBytes gets for the unclamped orders.
            cv = colorVolumeFlag == 1 ? 0 : colorVolumeFlag == 4 ? 2 : colorVolumeFlag == 16 ? 4 : 5;
            break;
        case DF_ORDER_ARGB:
        case DF_ORDER_BGRA:
        case DF_ORDER_4COMP_C:
        case DF_ORDER_4COMP_D:
        case DF_ORDER_3COMP_A:
        case DF_ORDER_3COMP_B:
            order = publicOrder;
            colorSpace = DF_COLORSPACE_RGB;
            // Three-component orders get 2 here, not 3. CalcRowBytes counts bytes by the internal
            // order, not by this field.
            components = IsFourComponentOrder(order) ? 4 : 2;
            cv = colorVolumeFlag == 2 ? 1 : 3;
            break;
        // Both 4:4:4 YCbCr public orders land on the internal three-component order with the RGB
        // colour space, so only the volume code (4, or 5 for full range) keeps them apart from RGB
        // buffers.
        case DF_PUBLIC_ORDER_444_YCBCR:
            order = DF_ORDER_3COMP_A;
            colorSpace = DF_COLORSPACE_RGB;
            components = 2;
            cv = colorVolumeFlag == 1 ? 0 : colorVolumeFlag == 4 ? 2 : 4;
            break;
        case DF_PUBLIC_ORDER_444_FULLRANGE:
            order = DF_ORDER_3COMP_A;
            colorSpace = DF_COLORSPACE_RGB;
            components = 2;
            cv = 5;
            break;
        default:
            return kSdkBadUncompressedParams;
    }
    // Built in field order: reserved is 0, both wordOne fields are 1 and word16 is 16.
    // Four-component orders get alpha 1 and alphaLimit 1; the others get alpha 0 and alphaLimit
    // 0x7FFFFFFF.
    const bool fourComponents = IsFourComponentOrder(order);
    *info = UncompInfo_t{colorSpace, order,      components, resolution, 0, componentType, 1,
                         fieldOrder, 1,          widthSource, fourComponents ? 1u : 0u, 16,
                         fourComponents ? 1u : 0x7FFFFFFFu};
    *volume = cv;
    return kSuccessful;
}

// Both pointers are dereferenced without a test, so callers pass valid descriptions. The first
// rule that fails decides the result.
int32_t BaseCheckCompAndUncompInfos(const CompInfo_t* profile, const UncompInfo_t* info,
                                    uint32_t colorVolumeFlag, uint32_t publicOrder) {
    const uint32_t order = info->componentOrder;
    const uint32_t type = info->componentType;
    const uint32_t layout = info->fieldOrder;
    const uint32_t resolution = info->resolution;
    const uint32_t id = profile->compressionID;

    // 1-2: colour volume against component order. The RGB flags ask for an
    // RGB internal order only, so the 4:4:4 YCbCr orders (internal 0x40)
    // pass with them: they still code a YCbCr volume (4, or 5 for the
    // unclamped order), and a decoder answers each frame by its own volume.
    if (colorVolumeFlag == 2 || colorVolumeFlag == 8) {
        if (!IsFourComponentOrder(order) && !IsThreeComponentOrder(order)) return kSdkBadUncompressedParams;
    }
    if (colorVolumeFlag == 1 || colorVolumeFlag == 4 || colorVolumeFlag == 16) {
        // The YCbCr flags allow only public orders 1, 2 and the 4:4:4 YCbCr order, and flag 32
        // allows only the three unclamped orders. Other flags add no public-order rule here.
        if (publicOrder != 1 && publicOrder != 2 && publicOrder != DF_PUBLIC_ORDER_444_YCBCR)
            return kSdkBadUncompressedParams;
    } else if (colorVolumeFlag == 32) {
        if (publicOrder != DF_PUBLIC_ORDER_Y0CbY1Cr_FULL && publicOrder != DF_PUBLIC_ORDER_CbY0CrY1_FULL &&
            publicOrder != DF_PUBLIC_ORDER_444_FULLRANGE)
            return kSdkBadUncompressedParams;
    }

    // 3: component type by order.
    const bool commonType = type == DF_COMPONENT_8BIT || type == DF_COMPONENT_16BIT_10_6 ||
                            type == DF_COMPONENT_16BIT_12_4 || type == DF_COMPONENT_S2_14;
    // V210 is accepted only with the CbY0CrY1 order, and the split 10-bit type only with the two
    // 4:2:2 orders.
    if (IsYCbCr422Order(order)) {
        const bool ok = commonType || type == DF_COMPONENT_10BIT_2_8 ||
                        (order == DF_ORDER_CbY0CrY1 && type == DF_COMPONENT_V210);
        if (!ok) return kSdkBadUncompressedParams;
    } else if (IsFourComponentOrder(order) || IsThreeComponentOrder(order)) {
        // Orders with the RGB layout take the common types or signed 16-bit. Any order outside the
        // three families fails.
        if (!commonType && type != DF_COMPONENT_S16) return kSdkBadUncompressedParams;
    } else {
        return kSdkBadUncompressedParams;
    }

    // 4: field layout against resolution.
    switch (layout) {
        case DF_FIELDS_INTERLEAVED:
        case DF_FIELDS_1_THEN_2:
        case DF_PROGRESSIVE:
            // Whole-frame layouts need full resolution, and reduced single-field layouts need half
            // or quarter.
            if (resolution != DF_RES_FULL) return kSdkBadUncompressedParams;
            break;
        case DF_FIELD_1_REDUCED:
        case DF_FIELD_2_REDUCED:
            if (resolution != DF_RES_HALF && resolution != DF_RES_QUARTER) return kSdkBadUncompressedParams;
            break;
        case DF_FIELD_1_ONLY:
        case DF_FIELD_2_ONLY:
            // Any resolution here; the create entries refuse the ones no
            // transform serves after every status of the buffer's kind.
            break;
        default:
            return kSdkBadUncompressedParams;
    }

    // 5: interlaced profiles take field layouts, the others frame layouts.
    const bool interlaced = id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260;
    if (interlaced) {
        // Interlaced IDs refuse progressive and reduced layouts, while the others refuse the field
        // layouts, so non-interlaced profiles take only progressive and reduced ones.
        if (layout == DF_PROGRESSIVE || layout == DF_FIELD_1_REDUCED || layout == DF_FIELD_2_REDUCED)
            return kSdkBadUncompressedParams;
    } else if (layout == DF_FIELDS_INTERLEAVED || layout == DF_FIELDS_1_THEN_2 || layout == DF_FIELD_1_ONLY ||
               layout == DF_FIELD_2_ONLY) {
        return kSdkBadUncompressedParams;
    }

    // 6-8: orders and types tied to particular profiles.
    if (type == DF_COMPONENT_16BIT_12_4 && id != 1270 && id != 1271) return kSdkBadUncompressedParams;
    // Three-component orders serve only 1256 and 1270. IDs 1271 to 1274 take only 4:2:2 orders,
    // and 1270 refuses them, leaving it the four- and three-component orders.
    if (IsThreeComponentOrder(order) && id != 1256 && id != 1270) return kSdkBadUncompressedParams;
    if (id >= 1271 && id <= 1274 && !IsYCbCr422Order(order)) return kSdkBadUncompressedParams;
    if (id == 1270 && IsYCbCr422Order(order)) return kSdkBadUncompressedParams;

    // 9-10.
    if ((resolution == DF_RES_HALF || resolution == DF_RES_QUARTER) && type != DF_COMPONENT_8BIT)
        return kSdkBadUncompressedParams;
    // A 4:2:2 buffer needs an even coded width; for example, an ID in 1270 to 1274 set to 1441
    // wide fails here.
    if (info->components == 1 && (profile->codedWidth & 1)) return kSdkBadUncompressedParams;
    return kSuccessful;
}

bool TypeTiedToOtherProfiles(uint32_t compressionID, uint32_t componentType) {
    // The split 10-bit type is refused for the IDs IsResolutionIndependentID accepts, and signed
    // 16-bit for every ID but 1256.
    if (componentType == DF_COMPONENT_10BIT_2_8) return IsResolutionIndependentID(compressionID);
    return componentType == DF_COMPONENT_S16 && compressionID != 1256;
}

bool OrderTiedToOtherProfiles(uint32_t compressionID, uint32_t publicOrder) {
    const bool publicOnlyOrder = publicOrder == DF_PUBLIC_ORDER_444_YCBCR ||
                                 publicOrder == DF_PUBLIC_ORDER_444_FULLRANGE ||
                                 publicOrder == DF_PUBLIC_ORDER_Y0CbY1Cr_FULL ||
                                 publicOrder == DF_PUBLIC_ORDER_CbY0CrY1_FULL;
    // The 4:4:4 YCbCr and unclamped public orders are refused for every fixed-raster ID below
    // 1270.
    return publicOnlyOrder && compressionID < 1270;
}

// Example: ID 1244 with widthSource 4 takes codedWidth 1440, halved at half resolution to 720. An
// 8-bit 4:2:2 order has 2 components, giving 1440 bytes.
uint32_t CalcRowBytes(const CompInfo_t* profile, const UncompInfo_t* info) {
    uint32_t width = info->widthSource == 4 ? profile->codedWidth : profile->activeWidth;
    if (info->resolution == DF_RES_HALF) width /= 2;
    if (info->resolution == DF_RES_QUARTER) width /= 4;
    if (profile->chromaFormat == kChromaFormat422) width &= ~1u;
    const uint32_t type = info->componentType;
    // V210 rounds the width up to whole groups of six samples; for example, 1280 becomes 1284.
    if (type == DF_COMPONENT_V210) width = (width + 5) / 6 * 6;

    const uint32_t order = info->componentOrder;
    // An unknown order counts 0 components and so yields 0 bytes.
    const uint64_t components = IsYCbCr422Order(order) ? 2 : IsThreeComponentOrder(order) ? 3
                                : IsFourComponentOrder(order)                             ? 4
                                                                                          : 0;
    uint64_t bytes;
    if (type == DF_COMPONENT_V210) {
        // Example: 1920 wide in a 4:2:2 order gives 1920 × 2 × 4 / 3 = 5120 bytes.
        bytes = uint64_t(width) * components * 4 / 3;
    } else {
        const uint64_t perComponent = (type == DF_COMPONENT_8BIT || type == DF_COMPONENT_10BIT_2_8) ? 1 : 2;
        bytes = uint64_t(width) * components * perComponent;
    }
    // Saturates rather than wraps, so an oversized row cannot pass as a small one.
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

int32_t CheckRowBytes(const CompInfo_t* profile, const UncompInfo_t* info, uint32_t rowBytes) {
    // 0 asks for computed row bytes and always passes; a non-zero value may exceed the minimum.
    if (rowBytes != 0 && rowBytes < CalcRowBytes(profile, info)) return kSdkBadUncompressedParams;
    return kSuccessful;
}

bool RowBytesSplitWords(uint32_t componentType, uint32_t rowBytes) {
    // The formatters step through rows of 16-bit words in words.
    const bool words = componentType == DF_COMPONENT_16BIT_10_6 || componentType == DF_COMPONENT_16BIT_12_4 ||
                       componentType == DF_COMPONENT_S2_14;
    // Example: a 10.6 buffer with 3841 row bytes would start its second row inside a word.
    return words && rowBytes % 2 != 0;
}

bool RowBytesOffGrid(uint32_t componentType, uint32_t rowBytes) {
    const bool anyRowBytes = componentType == DF_COMPONENT_8BIT || componentType == DF_COMPONENT_16BIT_10_6 ||
                             componentType == DF_COMPONENT_16BIT_12_4 || componentType == DF_COMPONENT_S2_14;
    // Example: V210 at 5128 row bytes is off the grid while 5120 is on it; 8-bit accepts 3000. 0
    // is always on the grid.
    return rowBytes % 16 != 0 && !anyRowBytes;
}

bool RowBytesSuitType(uint32_t componentType, uint32_t rowBytes) {
    return !RowBytesOffGrid(componentType, rowBytes) && !RowBytesSplitWords(componentType, rowBytes);
}

bool LevelsOrdered(uint32_t componentType, uint16_t black, uint16_t white) {
    // Only signed 2.14 buffers check the order of their levels; black equal to white fails.
    return componentType != DF_COMPONENT_S2_14 || white > black;
}

bool LevelsWithinFormatterRange(uint32_t componentType, uint16_t white, uint16_t chroma) {
    // The formatters divide by the chroma excursion, and their constants are
    // laid out for 8-bit codes.
    return componentType != DF_COMPONENT_S2_14 || (white <= 255 && chroma != 0 && chroma <= 255);
}

bool LevelsAcceptable(uint32_t componentType, uint16_t black, uint16_t white, uint16_t chroma) {
    return LevelsOrdered(componentType, black, white) && LevelsWithinFormatterRange(componentType, white, chroma);
}

// Any other resolution code fails, the invalid ones included.
bool ResolutionServed(uint32_t resolution) {
    return resolution == DF_RES_FULL || resolution == DF_RES_HALF || resolution == DF_RES_QUARTER;
}

bool OutputRoadMissing(const CompInfo_t& profile, const UncompInfo_t& info) {
    // The draft resampler of any resolution but full feeds the 8-bit YCbCr
    // formatters only. (Half and quarter take 8-bit buffers alone, so other
    // types meet this at a resolution no transform serves.)
    const bool resampled = info.widthSource != 4 && profile.frameWidth != profile.codedWidth;
    // Example: ID 1244 with widthSource other than 4 resamples from 1440 to 1920. At half
    // resolution it has a road only into 8-bit YCbCr.
    return resampled && info.resolution != DF_RES_FULL &&
           (info.colorSpace == DF_COLORSPACE_RGB || info.componentType != DF_COMPONENT_8BIT);
}

// Counts samples per pattern from the colour space, then scales by bytes per sample. For example,
// YCbCr 709 in 16-bit words gives 2 × 2 = 4, and an unknown colour space or type gives 0.
uint32_t pix_pattern_lenght(uint32_t componentType, uint32_t colorSpace, uint32_t componentOrder) {
    uint32_t count;
    switch (colorSpace) {
        case DF_COLORSPACE_YCBCR_601:
        case DF_COLORSPACE_YCBCR_709: count = 2; break;
        case 1: count = 1; break;
        case DF_COLORSPACE_RGB: count = 4; break;
        default: return 0;
    }
    // Three-component orders override the RGB count of 4, so 16-bit three-component gives 6.
    if (IsThreeComponentOrder(componentOrder)) count = 3;
    switch (componentType) {
        case DF_COMPONENT_8BIT:
        case DF_COMPONENT_10BIT_2_8:
        case DF_COMPONENT_V210: return count;
        case DF_COMPONENT_16BIT:
        case DF_COMPONENT_16BIT_10_6:
        case DF_COMPONENT_S2_14:
        case DF_COMPONENT_S16:
        case DF_COMPONENT_16BIT_12_4: return 2 * count;
        case DF_COMPONENT_FLOAT: return 4 * count;
        default: return 0;
    }
}

}  // namespace vog

using namespace vog;

namespace {

// The size rules: the bytes of one frame in the described buffer, with the
// order's own colour volume, or 0 when they refuse the records. `profile`
// and `info` receive the buffer's description.
uint64_t SizeRuleBytes(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                       uint32_t resolution, CompInfo_t& profile, UncompInfo_t& info) {
    // Both inputs are tested here, so callers that get a non-zero result may dereference them.
    if (compressed == nullptr || uncompressed == nullptr) return 0;
    const uint32_t order = uncompressed->componentOrder;
    uint32_t flag;
    switch (order) {
        // Each public order gets the flag its own volume asks for: 1 for the clamped YCbCr orders,
        // 32 for the unclamped and full-range ones, and 2 for the RGB orders.
        case 1: case 2: case DF_PUBLIC_ORDER_444_YCBCR: flag = 1; break;
        case DF_PUBLIC_ORDER_444_FULLRANGE: case DF_PUBLIC_ORDER_Y0CbY1Cr_FULL:
        case DF_PUBLIC_ORDER_CbY0CrY1_FULL: flag = 32; break;
        default: flag = 2; break;
    }
    ColorVolume volume;
    if (PopulateUncompInfo(&info, &volume, uncompressed->componentType, flag, order, uncompressed->widthSource,
                           resolution, uncompressed->fieldOrder) != kSuccessful)
        return 0;

    const uint32_t id = compressed->compressionID;
    // The engine records hold IDs the create entries refuse.
    if (!IsAcceptedCompressionID(id)) return 0;
    // Passes false for 12-bit, so the record keeps its table bit-depth code; nothing below reads
    // it.
    if (!MakeCompInfo(id, compressed->width, compressed->height, false, profile)) return 0;

    const uint32_t type = uncompressed->componentType;
    if (TypeTiedToOtherProfiles(id, type) || OrderTiedToOtherProfiles(id, order)) return 0;
    if (BaseCheckCompAndUncompInfos(&profile, &info, flag, order) != kSuccessful) return 0;

    // Example: ID 1241 has 540 active lines × 2 fields = 1080 lines; ID 1250 has 720 × 1 = 720.
    uint64_t lines = uint64_t(profile.activeHeight) * profile.fieldsPerFrame;
    const uint32_t layout = uncompressed->fieldOrder;
    if (resolution == DF_RES_FULL) {
        // At full resolution a single-field or reduced layout holds half the lines; half and
        // quarter resolution divide by 2 and 4 whatever the layout.
        if (layout == DF_FIELD_1_ONLY || layout == DF_FIELD_2_ONLY || layout == DF_FIELD_1_REDUCED ||
            layout == DF_FIELD_2_REDUCED)
            lines /= 2;
    } else if (resolution == DF_RES_HALF) {
        lines /= 2;
    } else if (resolution == DF_RES_QUARTER) {
        lines /= 4;
    }
    // A non-zero caller value is taken as it is; only the public entry checks it against the
    // minimum.
    uint64_t rowBytes = uncompressed->rowBytes != 0 ? uncompressed->rowBytes : CalcRowBytes(&profile, &info);
    if (type == DF_COMPONENT_10BIT_2_8) rowBytes = rowBytes * 5 / 4;  // the image and its 2-bit plane
    // Example: ID 1250, progressive, 8-bit 4:2:2 at full resolution gives 720 × 2560 = 1843200
    // bytes plus the gap; the split 10-bit type gives 720 × 3200.
    return lines * rowBytes + uncompressed->interFieldGap;
}

}  // namespace

namespace vog {

// Returns the unclamped 64-bit size and skips the extra checks of the public entry.
uint64_t UncompressedFrameBytes(const VOG_CompressedParams_t* compressed,
                                const VOG_UncompressedParams_t* uncompressed, uint32_t resolution) {
    CompInfo_t profile;
    UncompInfo_t info;
    return SizeRuleBytes(compressed, uncompressed, resolution, profile, info);
}

}  // namespace vog

// Returns 0 whenever the size rules or any create-entry check refuses, so callers treat 0 as
// rejection.
extern "C" uint32_t VOG_GetUncompressedBufferSize(const VOG_CompressedParams_t* compressed,
                                                  const VOG_UncompressedParams_t* uncompressed,
                                                  uint32_t resolution) {
    CompInfo_t profile;
    UncompInfo_t info;
    const uint64_t size = SizeRuleBytes(compressed, uncompressed, resolution, profile, info);
    // Sizes past 32 bits become 0 rather than a truncated value. A non-zero size also means both
    // pointers were non-null.
    if (size == 0 || size > UINT32_MAX) return 0;
    // Nor does it size what the create entries refuse beyond the size rules.
    const uint32_t type = uncompressed->componentType, rowBytes = uncompressed->rowBytes;
    // The checks follow in the order of the create entries' statuses: picture, levels, resolution
    // and road, row bytes, gap.
    if (!PictureSizeAcceptable(compressed->compressionID, compressed->width, compressed->height)) return 0;
    if (!LevelsAcceptable(type, uncompressed->blackLevel, uncompressed->whiteLevel, uncompressed->chromaExcursion))
        return 0;
    if (!ResolutionServed(resolution) || OutputRoadMissing(profile, info)) return 0;
    if (!RowBytesSuitType(type, rowBytes) || CheckRowBytes(&profile, &info, rowBytes) != kSuccessful) return 0;
    // The gap must be a multiple of 16 bytes, 0 included.
    if (uncompressed->interFieldGap % 16 != 0) return 0;
    return uint32_t(size);
}
