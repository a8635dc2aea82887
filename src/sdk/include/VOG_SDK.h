/* Public C interface of the codec SDK.

   Conventions of every entry:
   - Statuses: 0 for success, a negative VOG_ERR_ code for failure; engine
     codes lie in 0..-44, interface codes in -1000..-1010, and
     VOG_GetErrorString gives each its text.
   - No C++ exception crosses the interface: the entries that create,
     configure, run or initialise answer VOG_ERR_SDK_UNEXPECTED (-1000) for
     one (memory running out for a handle's own blocks among them); the
     others throw nothing.
   - Records are read during the call only; the SDK keeps no pointer to a
     record or to a caller's buffer after an entry returns.
   - Handles are owned by the caller from their create entry to their delete
     entry. A handle serves one call at a time; different handles may be used
     from different threads at once. */
#ifndef VOG_SDK_H
#define VOG_SDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes a caller passes. */

/* Component type of a client buffer (VOG_UncompressedParams_t.componentType). */
enum {
    VOG_COMPONENT_8BIT = 0x1,           /* 8-bit components */
    VOG_COMPONENT_16BIT_10_6 = 0x4,     /* 16-bit words, 10 significant bits at the top */
    VOG_COMPONENT_S2_14 = 0x8,          /* signed 2.14 fixed point */
    VOG_COMPONENT_S16 = 0x10,           /* signed 16-bit, RGB orders and profile 1256 only */
    VOG_COMPONENT_FLOAT = 0x20,         /* 32-bit float: always refused */
    VOG_COMPONENT_10BIT_2_8 = 0x40,     /* 2-bit plane then 8-bit image, 4:2:2 YCbCr, fixed-raster profiles */
    VOG_COMPONENT_V210 = 0x400,         /* v210, order VOG_ORDER_CBY0CRY1 only */
    VOG_COMPONENT_16BIT_12_4 = 0x20000  /* 16-bit words, 12 significant bits at the top; 1270 and 1271 only */
};

/* Component order of interleaved pixels (VOG_UncompressedParams_t.componentOrder). */
enum {
    VOG_ORDER_Y0CBY1CR = 0x1,              /* 4:2:2 YCbCr */
    VOG_ORDER_CBY0CRY1 = 0x2,              /* 4:2:2 YCbCr */
    VOG_ORDER_ARGB = 0x4,
    VOG_ORDER_BGRA = 0x8,
    VOG_ORDER_RGB = 0x40,                  /* three components; profiles 1256 and 1270 */
    VOG_ORDER_BGR = 0x80,                  /* three components; profiles 1256 and 1270 */
    VOG_ORDER_RGBX = 0x800,
    VOG_ORDER_XBGR = 0x1000,
    VOG_ORDER_444_YCBCR = 0x2000,          /* 4:4:4 YCbCr, Y Cb Cr (profile 1270); not with flag 32 */
    VOG_ORDER_444_FULL_RANGE = 0x4000,     /* 4:4:4 YCbCr, unclamped; not with flags 1, 4, 16 */
    VOG_ORDER_Y0CBY1CR_FULL_RANGE = 0x8000,  /* 4:2:2 YCbCr, unclamped (colour volume 32) */
    VOG_ORDER_CBY0CRY1_FULL_RANGE = 0x10000  /* 4:2:2 YCbCr, unclamped (colour volume 32) */
};

/* Field layout of a client buffer (VOG_UncompressedParams_t.fieldOrder).
   Interlaced profiles (1241-1244, 1260) take the two-field layouts and one
   field; the others VOG_FIELDS_PROGRESSIVE and one field; the reduced
   layouts go with half and quarter resolution. Encoders of the interlaced
   profiles code both fields, so they take the two-field layouts only. */
enum {
    VOG_FIELDS_INTERLEAVED = 1,   /* two fields, line by line */
    VOG_FIELDS_1_THEN_2 = 4,      /* field 1, the inter-field gap, then field 2 */
    VOG_FIELD_1_ONLY = 16,
    VOG_FIELD_2_ONLY = 32,
    VOG_FIELDS_PROGRESSIVE = 64,  /* one progressive frame */
    VOG_FIELD_1_REDUCED = 512,    /* half and quarter resolution */
    VOG_FIELD_2_REDUCED = 1024    /* half and quarter resolution */
};

/* VOG_UncompressedParams_t.widthSource. */
enum {
    VOG_WIDTH_FRAME = 1,  /* the profile's frame width (thin rasters are resampled) */
    VOG_WIDTH_CODED = 4   /* the coded raster width of a thin-raster profile */
};

/* Decode output resolution (VOG_DecodeOperationParams_t.resolution). */
enum {
    VOG_RESOLUTION_FULL = 1,
    VOG_RESOLUTION_HALF = 2,    /* VOG_COMPONENT_8BIT buffers only */
    VOG_RESOLUTION_QUARTER = 4  /* VOG_COMPONENT_8BIT buffers only */
};

/* Colour-volume flag (VOG_CompressedParams_t.colorVolume): 1 << the coded
   colour-volume code. With 0 (as VOG_MakeCompressedParamsHD leaves it) the
   order decides: the 4:2:2 YCbCr orders code volume 5 (unclamped output),
   the RGB orders volume 3, VOG_ORDER_444_YCBCR volume 4; but an encoder of
   1256 takes flag 2 only (its decoder takes 0 with an RGB order). The RGB flags (2,
   8) are refused with the 4:2:2 YCbCr orders; with the 4:4:4 YCbCr orders
   they are taken and code the order's YCbCr volume, as 0 does:
   VOG_ORDER_444_YCBCR volume 4 (the frames of flag 16),
   VOG_ORDER_444_FULL_RANGE volume 5 (those of flag 32). A decoder of such a
   record answers each frame by the frame's own volume (VOG_DecodeFrame). */
enum {
    VOG_COLOR_VOLUME_FROM_ORDER = 0,
    VOG_COLOR_VOLUME_YCBCR = 1,     /* code 0: YCbCr orders */
    VOG_COLOR_VOLUME_RGB = 2,       /* code 1: RGB orders */
    VOG_COLOR_VOLUME_YCBCR_2 = 4,   /* code 2: YCbCr orders, resolution-independent profiles */
    VOG_COLOR_VOLUME_RGB_3 = 8,     /* code 3: RGB orders, resolution-independent profiles */
    VOG_COLOR_VOLUME_YCBCR_4 = 16,  /* code 4: YCbCr orders, resolution-independent profiles */
    VOG_COLOR_VOLUME_FULL_RANGE = 32  /* code 5: the _FULL_RANGE orders; output codes unclamped */
};

/* ---- Status codes. */
enum {
    VOG_SUCCESS = 0,
    /* Engine codes. */
    VOG_ERR_FILE = -1,
    VOG_ERR_SEQUENCE = -2,
    VOG_ERR_BIT_STREAM = -3,
    VOG_ERR_NON_HD_FORMAT = -4,
    VOG_ERR_HUFFMAN_DECODE = -5,
    VOG_ERR_MB_ADDRESS_INCR = -6,
    VOG_ERR_MEMORY_ALLOCATION = -7,
    VOG_ERR_NO_INITIALIZATION = -8,
    VOG_ERR_UNSUPPORTED_BITRATE = -9,
    VOG_ERR_MISALIGNMENT = -10,
    VOG_ERR_SET_EVENT_FAILED = -11,
    VOG_ERR_MP_WAIT_FOR_EVENT = -12,
    VOG_ERR_MP_NOTIFY_QUEUE = -13,
    VOG_ERR_MP_SET_EVENT = -14,
    VOG_ERR_FATAL_EXCEPTION = -15,
    VOG_ERR_DECODE_MODE_NOT_SUPPORTED = -16,
    VOG_ERR_ENCODE_BUFFER_OVERFLOW = -17,
    VOG_ERR_ENCODE_MODE_NOT_SUPPORTED = -18,
    VOG_ERR_INPUT_BUFFER_UNALIGNED = -19,
    VOG_ERR_OUTPUT_BUFFER_UNALIGNED = -20,
    VOG_ERR_ROWBYTES_UNALIGNED = -21,
    VOG_ERR_ENCODE_ROWBYTES_UNALIGNED = -22,
    VOG_ERR_DECODE_ROWBYTES_UNALIGNED = -23,
    VOG_ERR_ENCODE_GAP_UNALIGNED = -24,
    VOG_ERR_DECODE_GAP_UNALIGNED = -25,
    VOG_ERR_VCID_NOT_IN_LIST = -26,
    VOG_ERR_MACROBLOCK_INDICES = -27,
    VOG_ERR_CRC_NOT_OK = -28,
    VOG_ERR_INVALID_QUANT_LEVEL = -29,
    VOG_ERR_INVALID_MB_STRIDE = -30,
    VOG_ERR_DISTORTION_TYPE = -31,
    VOG_ERR_INITIALIZATION_FAILED = -32,
    VOG_ERR_BIT_COST_COMPUTATION = -33,
    VOG_ERR_RESET_EVENT = -34,
    VOG_ERR_COMP_INFO_VALIDATION = -35,
    VOG_ERR_UNCOMP_INFO_VALIDATION = -36,
    VOG_ERR_OPERATION_NOT_SUPPORTED = -37,
    VOG_ERR_TENT_FILTER = -38,
    VOG_ERR_METADATA_INSERTION = -39,
    VOG_ERR_METADATA_EXTRACTION = -40,
    VOG_ERR_NO_METADATA = -41,
    VOG_ERR_INVALID_PARAMETER_CODE = -42,
    VOG_ERR_LOCK_AND_GET_BUFFER = -43,
    VOG_ERR_COLOR_CONVERSIONS_FORBIDDEN = -44,
    /* Interface codes. */
    VOG_ERR_SDK_UNEXPECTED = -1000,
    VOG_ERR_SDK_INVALID_COMPRESSION_ID = -1001,
    VOG_ERR_SDK_BAD_UNCOMPRESSED_PARAMS = -1002,
    VOG_ERR_SDK_BUFFER_TOO_SMALL = -1003,
    VOG_ERR_SDK_INVALID_STATE = -1004,
    VOG_ERR_SDK_INVALID_VALUE = -1005,
    VOG_ERR_SDK_PRECISION_TOO_LOW = -1006,
    VOG_ERR_SDK_BAD_USER_DATA_LABEL = -1007,
    VOG_ERR_SDK_USER_DATA_TOO_BIG = -1008,
    VOG_ERR_SDK_INVALID_DATA = -1009,
    VOG_ERR_SDK_INCOMPATIBLE_RECORD = -1010
};

/* ---- Parameter records. */

/* Every record starts with its own size in bytes, which is also its version:
   the create and configure entries answer VOG_ERR_SDK_INCOMPATIBLE_RECORD
   for any other size. Fill them with the VOG_Make... entries. */
typedef struct VOG_CompressedParams_t {
    uint32_t size;          /* 24 */
    uint32_t compressionID;
    uint32_t width;         /* read only for the resolution-independent IDs 1270-1274 */
    uint32_t height;        /* read only for the resolution-independent IDs 1270-1274 */
    uint32_t colorVolume;   /* a VOG_COLOR_VOLUME_ flag */
    uint32_t bitDepth;      /* 8, 10 or 12; read only by encoders of 1270 and 1271 */
} VOG_CompressedParams_t;

#pragma pack(push, 1)
typedef struct VOG_UncompressedParams_t {
    uint32_t size;           /* 34 */
    uint32_t componentType;  /* a VOG_COMPONENT_ code */
    uint32_t componentOrder; /* a VOG_ORDER_ code */
    uint32_t fieldOrder;     /* a VOG_FIELD(S)_ code */
    uint32_t widthSource;    /* VOG_WIDTH_CODED or VOG_WIDTH_FRAME */
    uint32_t interFieldGap;  /* bytes between the fields of a field-by-field buffer; the
                                size entry counts it for every layout */
    uint32_t rowBytes;       /* 0: computed from the layout */
    uint16_t blackLevel;     /* levels apply to signed 2.14 buffers only */
    uint16_t whiteLevel;
    uint16_t chromaExcursion;
} VOG_UncompressedParams_t;
#pragma pack(pop)

typedef struct VOG_EncodeOperationParams_t {
    uint32_t size; /* 8 */
    uint32_t threadCount;
} VOG_EncodeOperationParams_t;

typedef struct VOG_DecodeOperationParams_t {
    uint32_t size; /* 12 */
    uint32_t threadCount;
    uint32_t resolution; /* a VOG_RESOLUTION_ code */
} VOG_DecodeOperationParams_t;

/* Opaque handles. A handle is made by its create entry, owned by the caller
   and released by its delete entry; it is never shared between threads that
   call it at the same time (the SDK runs its own worker threads inside
   encode and decode calls). */
typedef struct _VOG_Encoder _VOG_Encoder;
typedef struct _VOG_Decoder _VOG_Decoder;

/* ---- Library state, version and status texts. */

/* Initialises the library: builds its tables and detects the processor's
   SIMD support. Once it has succeeded, later calls answer 0 at once. Call it
   from one thread before creating handles.
   Answers 0, or VOG_ERR_SDK_UNEXPECTED (-1000) when initialisation failed;
   until it has succeeded every create and configure entry answers
   VOG_ERR_SDK_INVALID_STATE (-1004). */
int32_t VOG_Initialize(void);

/* Does nothing; kept for callers that pair it with VOG_Initialize. */
void VOG_Finalize(void);

/* Writes the library version (2, 2, 4, build 25, stage 'r'). Any pointer may
   be NULL, which skips that value. Any thread. */
void VOG_GetVersion(uint32_t* major, uint32_t* minor, uint32_t* revision, uint32_t* build, char* stage);

/* Copies the fixed text of a status code into text, which must hold 60
   bytes (the text and its terminating zero); "Unknown error code." for a
   value that is no status. text NULL: nothing happens. Any thread. */
void VOG_GetErrorString(int32_t code, char* text);

/* ---- Record makers. Each fills the record it is given (its size word
   included) and answers 0, or VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL
   record. They check no value: the create and configure entries do. They
   need no initialisation and touch nothing but the record. */

/* A fixed-raster profile (width, height and colour-volume flag 0, so the
   buffer's component order decides the colour volume; see
   VOG_COLOR_VOLUME_FROM_ORDER). The bit-depth word is left as it was. */
int32_t VOG_MakeCompressedParamsHD(VOG_CompressedParams_t* params, uint32_t compressionID);
/* A resolution-independent profile (1270-1274): picture at least 256x120,
   each side below 65536; colorVolume a VOG_COLOR_VOLUME_ flag;
   bitDepth 12 asks 1270 and 1271 for 12-bit coding (then the buffer needs
   at least 12 bits), anything else codes at the profile's depth. */
int32_t VOG_MakeCompressedParamsRI(VOG_CompressedParams_t* params, uint32_t compressionID, uint32_t width,
                                   uint32_t height, uint32_t colorVolume, uint32_t bitDepth);
/* A client buffer: componentType a VOG_COMPONENT_ code, componentOrder a
   VOG_ORDER_ code, fieldOrder a VOG_FIELDS_ code, widthSource
   VOG_WIDTH_CODED (the coded raster width of a thin-raster profile) or
   VOG_WIDTH_FRAME, interFieldGap the bytes between the two fields of a
   field-by-field buffer (a multiple of 16), rowBytes 0 to have the SDK
   compute it. Levels 16, 235 and 112. */
int32_t VOG_MakeUncompressedParams(VOG_UncompressedParams_t* params, uint32_t componentType,
                                   uint32_t componentOrder, uint32_t fieldOrder, uint32_t widthSource,
                                   uint32_t interFieldGap, uint32_t rowBytes);
/* A signed 2.14 buffer (VOG_COMPONENT_S2_14) with its own black, white and
   chroma-excursion levels (checked when a handle is configured: white above
   black, white and excursion 1..255). */
int32_t VOG_MakeUncompressedParamsCustomS214(VOG_UncompressedParams_t* params, uint32_t componentOrder,
                                             uint32_t fieldOrder, uint32_t widthSource, uint16_t blackLevel,
                                             uint16_t whiteLevel, uint16_t chromaExcursion,
                                             uint32_t interFieldGap, uint32_t rowBytes);
/* threadCount: worker threads of an encode call (at most 48 are used, and
   never more than the picture's macroblock rows; 0 is taken as 1). */
int32_t VOG_MakeEncodeOperationParams(VOG_EncodeOperationParams_t* params, uint32_t threadCount);
/* resolution: VOG_RESOLUTION_FULL, _HALF or _QUARTER (half and quarter only
   into 8-bit buffers); threadCount: at most 48 are used. */
int32_t VOG_MakeDecodeOperationParams(VOG_DecodeOperationParams_t* params, uint32_t resolution,
                                      uint32_t threadCount);

/* ---- Sizes, frame information and user data. These work whether or not
   the SDK is initialised, hold no state and may be called from any thread
   (on different frames, or on one frame only for reading). They catch
   nothing and throw nothing. */

/* Bytes of one uncompressed frame in the described buffer at the given
   VOG_RESOLUTION_: the lines of the layout at that resolution times the row
   bytes (5/4 of them for VOG_COMPONENT_10BIT_2_8, whose 2-bit plane follows
   the image), plus interFieldGap once, whatever the field layout: a gap
   given with a layout that places none (a progressive frame, interleaved
   fields, one field) is still counted, as room at the buffer's end.
   0 when the records are NULL or do not go together (the same rules as the
   create entries, without the colour-volume flag: the order's own volume is
   used), and for every record the create entries refuse beyond those
   rules: an ID the create entries refuse; a resolution-independent picture
   below 256x120 or with a side above 65535; signed 2.14 levels the create
   entries refuse; a resolution other than full, half and quarter; row bytes
   the buffer rules of the create entries refuse (odd row bytes of 16-bit
   words, VOG_COMPONENT_16BIT_10_6, _S2_14 and _16BIT_12_4, where rows would
   start inside a word; row bytes other than a multiple of 16 for the other
   layouts but 8-bit; fewer than one row of the layout); an inter-field gap
   that is not a multiple of 16; a frame above 4 GiB - 1; and the
   thin-raster profiles (1244, 1258, 1259, 1260) at the frame width (any
   width source but VOG_WIDTH_CODED) into the RGB orders at half or quarter
   resolution, which no decoder writes. */
uint32_t VOG_GetUncompressedBufferSize(const VOG_CompressedParams_t* compressed,
                                       const VOG_UncompressedParams_t* uncompressed, uint32_t resolution);
/* The profile's coded frame bytes (every coded frame of a profile has
   exactly this size; for 1270-1274 it scales with the picture), or 0 for a
   NULL record, a record of another size or an unknown ID. */
uint32_t VOG_GetCompressedBufferSize(const VOG_CompressedParams_t* params);
/* Reads the description of a coded frame from its first picture header into
   info (whose size word must be 24; it is not changed): compression ID,
   samples per line, active lines of the picture (half the frame for two-field
   profiles), colour-volume flag (VOG_COLOR_VOLUME_FULL_RANGE for an
   unclamped stream) and bit depth. chromaCode and scanCode (1 interlaced, 2 progressive) may be NULL.
   frame is not written; it must hold frameSize bytes.
   Answers 0; VOG_ERR_SDK_INVALID_VALUE (-1005) for NULL frame or info;
   VOG_ERR_SDK_INCOMPATIBLE_RECORD (-1010) for a record of another size;
   VOG_ERR_SDK_BUFFER_TOO_SMALL (-1003) for fewer than 45 bytes;
   VOG_ERR_SDK_INVALID_COMPRESSION_ID (-1001) when the frame's ID is not
   one the SDK accepts (info is filled all the same). */
int32_t VOG_GetInfoFromCompressedFrame(const void* frame, unsigned long frameSize, VOG_CompressedParams_t* info,
                                       unsigned long* chromaCode, unsigned long* scanCode);
/* Writes a labelled payload into the user-data area of every picture header
   of a coded frame of frameSize bytes (at least its profile's coded frame
   bytes); the area is cleared first. label 1..15 with up to 260 payload
   bytes; label 0 with a NULL payload clears the area. The caller keeps
   ownership of both buffers.
   Answers 0; VOG_ERR_SDK_BAD_USER_DATA_LABEL (-1007) for a label above 15;
   VOG_ERR_SDK_USER_DATA_TOO_BIG (-1008) for more than 260 bytes;
   VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL frame, or a NULL payload with
   a label; VOG_ERR_SDK_INVALID_COMPRESSION_ID (-1001) when the frame's ID is
   not accepted; VOG_ERR_SDK_BUFFER_TOO_SMALL (-1003) when frameSize is below
   the frame's coded bytes (or below 45). */
int32_t VOG_SetUserData(void* frame, unsigned long frameSize, unsigned long label, const void* payload,
                        unsigned long payloadSize);
/* Reads the user-data label of a coded frame into *label (may be NULL) and,
   when the label is not 0 and payload is not NULL, up to payloadSize (at most
   260) payload bytes into payload. frame is not written.
   Answers 0; VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL frame;
   VOG_ERR_SDK_BUFFER_TOO_SMALL (-1003) when frameSize does not reach the
   header's user-data area or the bytes asked for. */
int32_t VOG_GetUserData(const void* frame, unsigned long frameSize, unsigned long* label, void* payload,
                        unsigned long payloadSize);

/* ---- Encoder. */

/* Creates an encoder for the coded picture, the client buffer and the
   operation; on success *encoder holds a new handle owned by the caller
   (release it with VOG_DeleteEncoder). On failure *encoder is not written.
   The records are read, not kept. Buffer rules: row bytes a multiple of 16,
   except any for VOG_COMPONENT_8BIT and an even count for the 16-bit words
   _S2_14, _16BIT_10_6 and _16BIT_12_4, and at least one row of the layout;
   inter-field gap a multiple of 16.
   Answers 0, or the first of these that applies, in this order:
     VOG_ERR_SDK_INVALID_STATE (-1004) before VOG_Initialize succeeded;
     VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL record or handle pointer;
     VOG_ERR_SDK_INCOMPATIBLE_RECORD (-1010) for a record of another size;
     VOG_ERR_SDK_INVALID_COMPRESSION_ID (-1001) for an ID the SDK refuses;
     VOG_ERR_SDK_INVALID_VALUE (-1005) for a resolution-independent picture
       below 256x120;
     VOG_ERR_SDK_INVALID_VALUE (-1005) for a buffer the size rules refuse
       (VOG_GetUncompressedBufferSize's rules on type, order, field order and
       width source, with the order's own colour volume), whatever else is
       wrong with it, and for signed 2.14 levels with white not above black;
     VOG_ERR_SDK_BAD_UNCOMPRESSED_PARAMS (-1002) and
       VOG_ERR_SDK_PRECISION_TOO_LOW (-1006) name what is wrong with a buffer
       that has a size, in this order: -1002 for the record's colour-volume
       flag against the order; -1006 for too few bits per component (8-bit
       samples for a 10-bit profile; 12-bit coding from VOG_COMPONENT_8BIT,
       _16BIT_10_6, _10BIT_2_8 or _V210); -1002 for the flags the fixed
       rasters refuse (4, 8, 16, 32, and 1256 with any flag but 2, 0
       included);
     VOG_ERR_ENCODE_ROWBYTES_UNALIGNED (-22) for non-zero row bytes off the
       16-byte grid (other types than 8-bit and the 16-bit words);
     VOG_ERR_INITIALIZATION_FAILED (-32) for an unaligned gap;
     then the buffers the encoder would read wrongly:
       VOG_ERR_SDK_INVALID_VALUE (-1005) for a resolution-independent picture
       with a side above 65535, or signed 2.14 levels outside the
       formatters' range (white or chroma excursion above 255, excursion 0);
       VOG_ERR_ENCODE_MODE_NOT_SUPPORTED (-18) for one field
       (VOG_FIELD_1_ONLY, _2_ONLY) of a two-field profile (1241-1244, 1260);
       VOG_ERR_SDK_INVALID_VALUE (-1005) for rows shorter than the layout's;
       VOG_ERR_ENCODE_ROWBYTES_UNALIGNED (-22) for odd row bytes of 16-bit
       words; VOG_ERR_SDK_INVALID_VALUE (-1005) for a frame above 4 GiB - 1;
     VOG_ERR_MEMORY_ALLOCATION (-7) when the engine cannot take its memory:
       its tables, stage handlers (for a thin raster at its frame width,
       each with a resampler and the resampler's work blocks), jobs and job
       lists;
     -1 (the code of VOG_ERR_FILE, meaning here: the encoder's worker
       threads could not be made for want of memory) and VOG_ERR_BIT_STREAM
       (-3, meaning here: the system refused to start a worker thread);
     VOG_ERR_SDK_UNEXPECTED (-1000) for any other failure, memory for the
       handle object itself and its records among them. No exception leaves
       the entry.
   When memory runs out the entry answers -7, -1 or -1000, the last only
   for memory of the handle object and its records (or of the SDK's profile
   table, which the first entry of the process to need it builds). */
int32_t VOG_CreateEncoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_EncodeOperationParams_t* operation, _VOG_Encoder** encoder);
/* Configures an existing encoder anew, with the rules and answers of
   VOG_CreateEncoder (the records are checked before the handle; a NULL
   handle answers VOG_ERR_SDK_INVALID_VALUE). A configuration refused by
   those checks (any status listed for VOG_CreateEncoder but -7, -1, -3 and
   -1000) changes nothing: the handle encodes as it did before, with the
   sizes of its last configuration. A configuration that fails after its
   records passed those checks leaves the handle unable to encode
   (VOG_EncodeFrame answers -1004) until one succeeds: -7 when the engine
   cannot take its memory, -1 when the encoder's worker threads could not be
   made, -3 when the system refused to start one, -1000 for an exception.
   When memory runs out the entry answers -7 or -1. Not while the handle is
   encoding. */
int32_t VOG_ConfigureEncoder(const VOG_CompressedParams_t* compressed,
                             const VOG_UncompressedParams_t* uncompressed,
                             const VOG_EncodeOperationParams_t* operation, _VOG_Encoder* encoder);
/* Encodes one frame from source (sourceSize bytes, at least
   VOG_GetUncompressedBufferSize; read only) into destination
   (destinationSize bytes, at least VOG_GetCompressedBufferSize); *written
   (written may be NULL) receives the coded bytes, which are exactly the
   profile's coded frame bytes, or 0 on failure. Both buffers stay the
   caller's; 16-byte aligned buffers are recommended. Runs the handle's
   worker threads and returns when the frame is done; one call at a time per
   handle, any number of handles in parallel.
   Answers 0, or: VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL handle or
   buffer or buffers below their sizes; VOG_ERR_SDK_INVALID_STATE (-1004)
   after a failed configuration; an engine status (0 to -44) when the frame
   fails, e.g. VOG_ERR_BIT_COST_COMPUTATION (-33) when the picture cannot be
   coded within the budget, VOG_ERR_FATAL_EXCEPTION (-15);
   VOG_ERR_SDK_UNEXPECTED (-1000) for an exception. When memory runs out
   the entry answers -15 (a stage of the frame met it) or -1000, and the
   handle stays whole: the next frame codes every byte. */
int32_t VOG_EncodeFrame(_VOG_Encoder* encoder, const void* source, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize, uint32_t* written);
/* Releases an encoder and its threads; NULL is ignored. Not while it encodes. */
void VOG_DeleteEncoder(_VOG_Encoder* encoder);

/* ---- Decoder. */

/* Creates a decoder; on success *decoder holds a new handle owned by the
   caller (release it with VOG_DeleteDecoder), on failure it is not written.
   Buffer rules: row bytes as for VOG_CreateEncoder (a multiple of 16, any
   for VOG_COMPONENT_8BIT, even for the 16-bit words _S2_14, _16BIT_10_6 and
   _16BIT_12_4); inter-field gap a multiple of 16; half and quarter
   resolution only into VOG_COMPONENT_8BIT buffers with the reduced field
   orders or one field.
   Answers 0, or the first of these that applies, in this order: the codes
   of VOG_CreateEncoder up to the size rules (-1004, -1005, -1010, -1001,
   -1005, -1005: here the signed 2.14 levels come before the size rules);
   VOG_ERR_SDK_BAD_UNCOMPRESSED_PARAMS (-1002) for what is wrong with a
   buffer that has a size (the record's colour-volume flag against the
   order; flags 4, 8, 16 and 32 for the fixed rasters; 1256 takes 0 with an
   RGB order); VOG_ERR_INITIALIZATION_FAILED (-32) for a layout no output
   formatter writes, whose row decoders cannot be made (a thin raster, 1244,
   1258, 1259 or 1260, at the frame width at any resolution but full into
   an RGB order, or into any type but VOG_COMPONENT_8BIT), refused before
   the handle changes; VOG_ERR_DECODE_ROWBYTES_UNALIGNED (-23) for non-zero
   row bytes off the 16-byte grid (other types than 8-bit and the 16-bit
   words); VOG_ERR_INITIALIZATION_FAILED (-32) for an unaligned gap; then,
   after every status above, the buffers the decoder would write wrongly:
   -1005 for a side above 65535 or signed 2.14 levels outside the
   formatters' range, -1002 for a resolution other than full, half and
   quarter (so a layout no output formatter writes answers -32 at such a
   resolution too), -1005 for rows shorter than the layout's, -23 for odd
   row bytes of 16-bit words, -1005 for a frame above 4 GiB - 1; -32 when
   what decoding a frame needs cannot take its memory (row decoders,
   transforms, output formatters, resamplers, work buffers, the plan of a
   picture's rows; the handle then decodes nothing until a configuration
   succeeds); -1000 for any other failure, memory for the handle itself
   among them. No exception leaves the entry. */
int32_t VOG_CreateDecoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_DecodeOperationParams_t* operation, _VOG_Decoder** decoder);
/* Configures an existing decoder anew, with the rules and answers of
   VOG_CreateDecoder (the records are checked before the handle: a NULL
   handle answers VOG_ERR_SDK_INVALID_VALUE once the SDK state, record sizes,
   ID and picture size have passed). Not while the handle is decoding. */
int32_t VOG_ConfigureDecoder(const VOG_CompressedParams_t* compressed,
                             const VOG_UncompressedParams_t* uncompressed,
                             const VOG_DecodeOperationParams_t* operation, _VOG_Decoder* decoder);
/* Decodes one coded frame (sourceSize bytes, at least the profile's coded
   frame bytes; read only, treated as untrusted) into destination
   (destinationSize bytes, at least VOG_GetUncompressedBufferSize; it must be
   16-byte aligned). Both buffers stay the caller's. Runs the handle's worker
   threads and returns when the frame is done; one call at a time per
   handle, any number of handles in parallel.
   Answers 0, or: VOG_ERR_SDK_INVALID_VALUE (-1005) for a NULL handle or
   buffer or buffers below their sizes; VOG_ERR_OUTPUT_BUFFER_UNALIGNED (-20)
   for an unaligned destination; VOG_ERR_NO_INITIALIZATION (-8) for a frame of
   another compression ID; VOG_ERR_COLOR_CONVERSIONS_FORBIDDEN (-44), with
   nothing written, when the frame's own colour volume (profiles 1270-1274)
   is of the other kind than the handle's: a frame coded from RGB (volumes
   1, 3) into VOG_ORDER_444_YCBCR, _444_FULL_RANGE or a 4:2:2 YCbCr order, or
   one coded from YCbCr (volumes 0, 2, 4, 5) into an RGB order;
   VOG_ERR_BIT_STREAM (-3), VOG_ERR_NON_HD_FORMAT (-4) or another negative
   engine status for a malformed or truncated frame; VOG_ERR_SDK_UNEXPECTED
   (-1000) for an exception. Memory running out does not fail the call:
   configuration took what a frame needs, and rows that no worker thread
   can be handed for want of memory are decoded on the calling thread. */
int32_t VOG_DecodeFrame(_VOG_Decoder* decoder, const void* frame, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize);
/* Releases a decoder and its threads; NULL is ignored. Not while it decodes. */
void VOG_DeleteDecoder(_VOG_Decoder* decoder);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(VOG_CompressedParams_t) == 24, "compressed-picture record layout");
static_assert(sizeof(VOG_UncompressedParams_t) == 34, "uncompressed-buffer record layout");
static_assert(sizeof(VOG_EncodeOperationParams_t) == 8, "encode operation record layout");
static_assert(sizeof(VOG_DecodeOperationParams_t) == 12, "decode operation record layout");
#else
/* C99 has no static assertion: an array of negative size stops the build. */
typedef char VOG_CheckCompressedParamsSize[sizeof(VOG_CompressedParams_t) == 24 ? 1 : -1];
typedef char VOG_CheckUncompressedParamsSize[sizeof(VOG_UncompressedParams_t) == 34 ? 1 : -1];
typedef char VOG_CheckEncodeOperationParamsSize[sizeof(VOG_EncodeOperationParams_t) == 8 ? 1 : -1];
typedef char VOG_CheckDecodeOperationParamsSize[sizeof(VOG_DecodeOperationParams_t) == 12 ? 1 : -1];
#endif

#endif /* VOG_SDK_H */
