// A model of the buffer-record rules: the order table (internal order, colour
// space, components word and the colour volume each flag gives), the record
// check's ten rules, the size rules and the order of the create entries'
// checks. It calls nothing of the SDK, so the record sweeps can hold the
// entries' answers against it.
//
// Two kinds of refusal, kept apart below. The entry's rules: the records'
// own checks (ID, picture); then a buffer the size rules refuse, or signed
// 2.14 levels out of order, answers -1005 whatever else is wrong with it;
// then what is wrong with a buffer that has a size (-1002, -1006); then, for
// the decoder, a layout no output formatter writes (-32, as the row
// decoders could not be built). The SDK's own refusals, of buffers the frame
// calls would read or write wrongly, come after every status of the rules
// so that none of those changes: sides past 65535, signed 2.14 levels
// outside the formatters' range, the encoder's one field of a two-field
// profile (-18), a resolution other than full, half and quarter (which only
// layouts 16 and 32 reach), rows shorter than the layout's, odd rows of
// 16-bit words and frames past 4 GiB - 1.
#ifndef VOG_TESTS_SDK_RECORDMODEL_H
#define VOG_TESTS_SDK_RECORDMODEL_H

#include <cstdint>

namespace recordmodel {

// ------------------------------------------------------------ profiles

inline bool Accepted(uint32_t id) {
    static const uint32_t kAccepted[] = {1235, 1237, 1238, 1250, 1251, 1252, 1241, 1242, 1243, 1244,
                                         1253, 1256, 1258, 1259, 1260, 1270, 1271, 1272, 1273, 1274};
    for (uint32_t a : kAccepted)
        if (a == id) return true;
    return false;
}

inline bool ResolutionIndependent(uint32_t id) { return id >= 1270 && id <= 1274; }

// The interlaced rasters; they also code two fields a frame (1260 holds
// both in one picture).
inline bool Interlaced(uint32_t id) { return (id >= 1241 && id <= 1244) || id == 1260; }

// Profiles coding 10 bits (bit-depth code 2).
inline bool TenBit(uint32_t id) {
    return id == 1235 || id == 1241 || id == 1250 || id == 1256 || id == 1270 || id == 1271;
}

// RGB 4:4:4 coding (chroma format 2); the others code 4:2:2.
inline bool RgbCoded(uint32_t id) { return id == 1256 || id == 1270; }

struct Raster {
    uint32_t frameWidth, codedWidth, linesPerField, fields;
};

// The engine record's raster; the resolution-independent profiles take the
// caller's picture. Meaningful for accepted IDs only.
inline Raster RasterOf(uint32_t id, uint32_t width, uint32_t height) {
    if (ResolutionIndependent(id)) return {width, width, height, 1};
    switch (id) {
        case 1250: case 1251: case 1252: return {1280, 1280, 720, 1};
        case 1258: return {1280, 960, 720, 1};
        case 1241: case 1242: case 1243: return {1920, 1920, 540, 2};
        case 1244: case 1260: return {1920, 1440, 540, 2};
        case 1259: return {1920, 1440, 1080, 1};
        default: return {1920, 1920, 1080, 1};
    }
}

// ------------------------------------------------------------ order table

enum class VolumeRule { YCbCr422, Rgb, YCbCr444, FullRange444 };

struct OrderRow {
    uint32_t publicOrder, internalOrder, colorSpace, components;
    VolumeRule volume;
};

const OrderRow kOrderTable[] = {
    {0x1, 0x1, 8, 1, VolumeRule::YCbCr422},         {0x2, 0x2, 8, 1, VolumeRule::YCbCr422},
    {0x8000, 0x1, 8, 1, VolumeRule::YCbCr422},      {0x10000, 0x2, 8, 1, VolumeRule::YCbCr422},
    {0x4, 0x4, 2, 4, VolumeRule::Rgb},              {0x8, 0x8, 2, 4, VolumeRule::Rgb},
    {0x800, 0x800, 2, 4, VolumeRule::Rgb},          {0x1000, 0x1000, 2, 4, VolumeRule::Rgb},
    {0x40, 0x40, 2, 2, VolumeRule::Rgb},            {0x80, 0x80, 2, 2, VolumeRule::Rgb},
    {0x2000, 0x40, 2, 2, VolumeRule::YCbCr444},     {0x4000, 0x40, 2, 2, VolumeRule::FullRange444},
};

// Null for an order outside the table: the record check refuses such an
// order for every flag and ID, so the size rules do too.
inline const OrderRow* FindOrder(uint32_t publicOrder) {
    for (const OrderRow& row : kOrderTable)
        if (row.publicOrder == publicOrder) return &row;
    return nullptr;
}

// The colour-volume code (0 to 5) a flag gives with the order.
inline uint32_t Volume(const OrderRow& row, uint32_t flag) {
    switch (row.volume) {
        case VolumeRule::YCbCr422: return flag == 1 ? 0 : flag == 4 ? 2 : flag == 16 ? 4 : 5;
        case VolumeRule::Rgb: return flag == 2 ? 1 : 3;
        case VolumeRule::YCbCr444: return flag == 1 ? 0 : flag == 4 ? 2 : 4;
        case VolumeRule::FullRange444: return 5;
    }
    return 5;
}

// Volumes 1 and 3 are RGB, the others YCbCr.
inline bool RgbVolume(uint32_t volume) { return volume == 1 || volume == 3; }

// The flag the size entry takes from the order, whatever the record holds.
inline uint32_t SizeEntryFlag(uint32_t publicOrder) {
    if (publicOrder == 1 || publicOrder == 2 || publicOrder == 0x2000) return 1;
    if (publicOrder == 0x4000 || publicOrder == 0x8000 || publicOrder == 0x10000) return 32;
    return 2;
}

// ------------------------------------------------------------ record check

struct Buffer {
    uint32_t id, type, layout, resolution, flag, codedWidth;
    const OrderRow* row;
};

inline bool RgbInternalOrder(uint32_t order) {
    return order == 0x4 || order == 0x8 || order == 0x800 || order == 0x1000 || order == 0x40 || order == 0x80;
}

struct Rule {
    int number;
    const char* says;
    bool (*holds)(const Buffer&);
};

// The record check: the first rule that does not hold refuses the buffer.
const Rule kRecordCheck[] = {
    {1, "flag 2 or 8 (an RGB volume) needs the internal order 4, 8, 0x800, 0x1000, 0x40 or 0x80",
     [](const Buffer& b) { return (b.flag != 2 && b.flag != 8) || RgbInternalOrder(b.row->internalOrder); }},
    {2, "flags 1, 4 and 16 need the public order 1, 2 or 0x2000; flag 32 the order 0x8000, 0x10000 or 0x4000",
     [](const Buffer& b) {
         const uint32_t o = b.row->publicOrder;
         if (b.flag == 1 || b.flag == 4 || b.flag == 16) return o == 1 || o == 2 || o == 0x2000;
         if (b.flag == 32) return o == 0x8000 || o == 0x10000 || o == 0x4000;
         return true;
     }},
    {3, "component type by internal order",
     [](const Buffer& b) {
         const uint32_t t = b.type, o = b.row->internalOrder;
         const bool common = t == 0x1 || t == 0x4 || t == 0x20000 || t == 0x8;
         if (o == 1) return common || t == 0x40;
         if (o == 2) return common || t == 0x40 || t == 0x400;
         return common || t == 0x10;
     }},
    {4, "layouts 1, 4 and 64 need full resolution, 512 and 1024 half or quarter, 16 and 32 take any; no other layout",
     [](const Buffer& b) {
         const uint32_t r = b.resolution;
         switch (b.layout) {
             case 1: case 4: case 64: return r == 1;
             case 512: case 1024: return r == 2 || r == 4;
             case 16: case 32: return true;
             default: return false;
         }
     }},
    {5, "interlaced IDs refuse layouts 64, 512 and 1024; every other ID refuses 1, 4, 16 and 32",
     [](const Buffer& b) {
         const uint32_t l = b.layout;
         if (Interlaced(b.id)) return l != 64 && l != 512 && l != 1024;
         return l != 1 && l != 4 && l != 16 && l != 32;
     }},
    {6, "component type 0x20000 only with 1270 and 1271",
     [](const Buffer& b) { return b.type != 0x20000 || b.id == 1270 || b.id == 1271; }},
    {7, "internal orders 0x40 and 0x80 only with 1256 and 1270",
     [](const Buffer& b) {
         const uint32_t o = b.row->internalOrder;
         return (o != 0x40 && o != 0x80) || b.id == 1256 || b.id == 1270;
     }},
    {8, "1271 to 1274 take internal orders 1 and 2 only; 1270 refuses them",
     [](const Buffer& b) {
         const bool yuv422 = b.row->internalOrder == 1 || b.row->internalOrder == 2;
         if (b.id >= 1271 && b.id <= 1274) return yuv422;
         return b.id != 1270 || !yuv422;
     }},
    {9, "half and quarter resolution need component type 0x1",
     [](const Buffer& b) { return (b.resolution != 2 && b.resolution != 4) || b.type == 0x1; }},
    {10, "a 4:2:2 buffer (components word 1) needs an even coded width",
     [](const Buffer& b) { return b.row->components != 1 || b.codedWidth % 2 == 0; }},
};

// 0 when every rule holds, else the number of the first that does not.
inline int FirstBrokenRule(const Buffer& b) {
    for (const Rule& rule : kRecordCheck)
        if (!rule.holds(b)) return rule.number;
    return 0;
}

// ------------------------------------------------------------ records

struct Record {
    uint32_t id, width, height, flag, bitDepth;
    uint32_t type, order, layout, widthSource;
    uint16_t black, white, chroma;
};

inline Buffer BufferOf(const Record& r, const OrderRow& row, uint32_t flag, uint32_t resolution) {
    return {r.id, r.type, r.layout, resolution, flag, RasterOf(r.id, r.width, r.height).codedWidth, &row};
}

// A resolution-independent picture needs at least 256 x 120 (the entry's
// rule); the profile entry's raster fields are 16-bit, so its sides must fit
// them too (the SDK's own).
inline bool PictureLargeEnough(const Record& r) {
    return !ResolutionIndependent(r.id) || (r.width >= 256 && r.height >= 120);
}
inline bool PictureSidesFit(const Record& r) {
    return !ResolutionIndependent(r.id) || (r.width <= 0xFFFF && r.height <= 0xFFFF);
}

// Signed 2.14 levels: white above black (the entry's rule); white and the
// chroma excursion at most 255 and the excursion not 0, as the formatters'
// 8-bit constants and divisions need (the SDK's own). Other types take 16,
// 235, 112.
inline bool LevelsOrdered(const Record& r) { return r.type != 0x8 || r.white > r.black; }
inline bool LevelsInRange(const Record& r) {
    return r.type != 0x8 || (r.white <= 255 && r.chroma >= 1 && r.chroma <= 255);
}
inline bool LevelsAcceptable(const Record& r) { return LevelsOrdered(r) && LevelsInRange(r); }

// Full, half and quarter resolution: no transform serves another (the SDK's
// own; the record check lets layouts 16 and 32 through at any resolution).
inline bool ResolutionServed(uint32_t resolution) { return resolution == 1 || resolution == 2 || resolution == 4; }

// Buffers tied to other profiles than the ID (the entry's rules): the split
// layout to the fixed rasters, signed 16-bit words to 1256, and the orders
// only the resolution-independent profiles take (the flag rules of the lower
// IDs, applied to the order's own flag).
inline bool TypeTiedElsewhere(const Record& r) {
    return (r.type == 0x40 && ResolutionIndependent(r.id)) || (r.type == 0x10 && r.id != 1256);
}
inline bool OrderTiedElsewhere(const Record& r) {
    const uint32_t o = r.order;
    return (o == 0x2000 || o == 0x4000 || o == 0x8000 || o == 0x10000) && r.id < 1270;
}

// The thin rasters resampled to the frame width at any resolution but full
// have output formatters for 8-bit YCbCr samples only (the entry's rule:
// its row decoders cannot be built).
inline bool OutputRoadMissing(const Record& r, const OrderRow& row, uint32_t resolution) {
    const Raster raster = RasterOf(r.id, r.width, r.height);
    const bool resampled = r.widthSource != 4 && raster.frameWidth != raster.codedWidth;
    return resampled && resolution != 1 && (row.colorSpace == 2 || r.type != 0x1);
}

// The least row bytes of the layout.
inline uint64_t RowBytes(const Record& r, const OrderRow& row, uint32_t resolution) {
    const Raster raster = RasterOf(r.id, r.width, r.height);
    uint64_t width = r.widthSource == 4 ? raster.codedWidth : raster.frameWidth;
    if (resolution == 2) width /= 2;
    if (resolution == 4) width /= 4;
    if (!RgbCoded(r.id)) width &= ~uint64_t(1);
    if (r.type == 0x400) width = (width + 5) / 6 * 6;
    const uint32_t o = row.internalOrder;
    const uint64_t components = (o == 1 || o == 2) ? 2 : (o == 0x40 || o == 0x80) ? 3 : 4;
    if (r.type == 0x400) return width * components * 4 / 3;
    const uint64_t bytes = (r.type == 0x1 || r.type == 0x40) ? 1 : 2;
    return width * components * bytes;
}

// Bytes of one frame in the buffer (computed row bytes, no gap), or 0 for a
// record the size rules refuse. `namedRefusals` adds the SDK's own refusals
// of the size entry: 0 for everything the create entries refuse beyond the
// size rules, each of which they answer with a status of its own.
inline uint64_t FrameBytes(const Record& r, uint32_t resolution, bool namedRefusals) {
    const OrderRow* row = FindOrder(r.order);
    if (row == nullptr || !Accepted(r.id)) return 0;
    if (TypeTiedElsewhere(r) || OrderTiedElsewhere(r)) return 0;
    if (FirstBrokenRule(BufferOf(r, *row, SizeEntryFlag(r.order), resolution)) != 0) return 0;
    if (namedRefusals && (!PictureLargeEnough(r) || !PictureSidesFit(r) || !LevelsAcceptable(r) ||
                          !ResolutionServed(resolution) || OutputRoadMissing(r, *row, resolution)))
        return 0;
    const Raster raster = RasterOf(r.id, r.width, r.height);
    uint64_t lines = uint64_t(raster.linesPerField) * raster.fields;
    const bool oneField = r.layout == 16 || r.layout == 32 || r.layout == 512 || r.layout == 1024;
    if (resolution == 1 && oneField) lines /= 2;
    if (resolution == 2) lines /= 2;
    if (resolution == 4) lines /= 4;
    uint64_t rowBytes = RowBytes(r, *row, resolution);
    if (r.type == 0x40) rowBytes = rowBytes * 5 / 4;
    const uint64_t size = lines * rowBytes;
    return namedRefusals && size > UINT32_MAX ? 0 : size;
}

// What VOG_GetUncompressedBufferSize answers.
inline uint64_t SizeEntry(const Record& r, uint32_t resolution) { return FrameBytes(r, resolution, true); }

// The flag rules of the IDs below 1270, which take no resolution-independent
// volume.
inline bool LowIdFlagRefused(const Record& r) {
    return r.id < 1270 && (r.flag == 4 || r.flag == 8 || r.flag == 16 || r.flag == 32 ||
                           (r.flag == 1 && r.order == 0x2000));
}

// What the decoder's create and configure entries answer (row bytes and gap
// 0).
inline int32_t DecoderStatus(const Record& r, uint32_t resolution) {
    // ---- The entry's rules, in their order.
    if (!Accepted(r.id)) return -1001;
    if (!PictureLargeEnough(r)) return -1005;
    // Levels out of order, or no size: -1005 before anything else.
    if (!LevelsOrdered(r) || FrameBytes(r, resolution, false) == 0) return -1005;
    const OrderRow& row = *FindOrder(r.order);
    // What is wrong with a buffer that has a size: its own flag, the flag
    // rules of the lower IDs, types tied to other profiles.
    if (TypeTiedElsewhere(r)) return -1002;
    if (FirstBrokenRule(BufferOf(r, row, r.flag, resolution)) != 0) return -1002;
    if (LowIdFlagRefused(r)) return -1002;
    // No row decoder can be built for a layout without an output formatter.
    if (OutputRoadMissing(r, row, resolution)) return -32;
    // ---- The SDK's own refusals: what the row decoders would write wrongly.
    if (!PictureSidesFit(r) || !LevelsInRange(r)) return -1005;
    if (!ResolutionServed(resolution)) return -1002;
    if (FrameBytes(r, resolution, false) > UINT32_MAX) return -1005;
    return 0;
}

// What the encoder's create and configure entries answer (row bytes and gap
// 0; the encoder reads buffers at full resolution).
inline int32_t EncoderStatus(const Record& r) {
    // ---- The entry's rules, in their order.
    if (!Accepted(r.id)) return -1001;
    if (!PictureLargeEnough(r)) return -1005;
    // No size, or levels out of order: -1005 before anything else.
    if (FrameBytes(r, 1, false) == 0 || !LevelsOrdered(r)) return -1005;
    const OrderRow& row = *FindOrder(r.order);
    const bool twelveBit = (r.id == 1270 || r.id == 1271) && r.bitDepth == 12;
    const uint32_t t = r.type;
    // What is wrong with a buffer that has a size, in this order.
    if (t == 0x40 && ResolutionIndependent(r.id)) return -1002;
    if (FirstBrokenRule(BufferOf(r, row, r.flag, 1)) != 0) return -1002;
    if (twelveBit && (t == 0x400 || t == 0x40 || t == 0x4 || t == 0x1)) return -1006;
    if (TenBit(r.id) && !twelveBit && t == 0x1) return -1006;
    if (LowIdFlagRefused(r)) return -1002;
    // 1256 codes RGB and takes flag 2 only: 0 is refused even with an RGB
    // order.
    if (r.id == 1256 && r.flag != 2) return -1002;
    if (t == 0x10 && r.id != 1256) return -1002;
    // ---- The SDK's own refusals: what the engine would read wrongly; an
    // encoder of a two-field profile has no source for the other field in a
    // one-field buffer.
    if (!PictureSidesFit(r) || !LevelsInRange(r)) return -1005;
    if (Interlaced(r.id) && (r.layout == 16 || r.layout == 32)) return -18;
    if (FrameBytes(r, 1, false) > UINT32_MAX) return -1005;
    return 0;
}

}  // namespace recordmodel

#endif
