/* Public C interface of the codec SDK. */
#ifndef VOG_SDK_H
#define VOG_SDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every record starts with its own size in bytes, which is also its version. */
typedef struct VOG_CompressedParams_t {
    uint32_t size;          /* 24 */
    uint32_t compressionID;
    uint32_t width;         /* read only for the resolution-independent IDs 1270-1274 */
    uint32_t height;        /* read only for the resolution-independent IDs 1270-1274 */
    uint32_t colorVolume;   /* 1 << ColorVolume */
    uint32_t bitDepth;      /* 8, 10 or 12 */
} VOG_CompressedParams_t;

#pragma pack(push, 1)
typedef struct VOG_UncompressedParams_t {
    uint32_t size;           /* 34 */
    uint32_t componentType;  /* DF_ComponentType_t */
    uint32_t componentOrder; /* public component order code */
    uint32_t fieldOrder;     /* DF_BufferFieldOrder_t */
    uint32_t widthSource;    /* 4: coded raster width, other: full frame width */
    uint32_t interFieldGap;  /* bytes between the fields of a field-by-field buffer */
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
    uint32_t resolution; /* 1 full, 2 half, 4 quarter */
} VOG_DecodeOperationParams_t;

/* Opaque handles. */
typedef struct _VOG_Encoder _VOG_Encoder;
typedef struct _VOG_Decoder _VOG_Decoder;

/* Library state, version and status texts. */
int32_t VOG_Initialize(void);
void VOG_Finalize(void);
void VOG_GetVersion(uint32_t* major, uint32_t* minor, uint32_t* revision, uint32_t* build, char* stage);
/* text must hold 60 bytes. */
void VOG_GetErrorString(int32_t code, char* text);

/* Record makers: 0, or -1005 for a null record. */
int32_t VOG_MakeCompressedParamsHD(VOG_CompressedParams_t* params, uint32_t compressionID);
int32_t VOG_MakeCompressedParamsRI(VOG_CompressedParams_t* params, uint32_t compressionID, uint32_t width,
                                   uint32_t height, uint32_t colorVolume, uint32_t bitDepth);
int32_t VOG_MakeUncompressedParams(VOG_UncompressedParams_t* params, uint32_t componentType,
                                   uint32_t componentOrder, uint32_t fieldOrder, uint32_t widthSource,
                                   uint32_t interFieldGap, uint32_t rowBytes);
int32_t VOG_MakeUncompressedParamsCustomS214(VOG_UncompressedParams_t* params, uint32_t componentOrder,
                                             uint32_t fieldOrder, uint32_t widthSource, uint16_t blackLevel,
                                             uint16_t whiteLevel, uint16_t chromaExcursion,
                                             uint32_t interFieldGap, uint32_t rowBytes);
int32_t VOG_MakeEncodeOperationParams(VOG_EncodeOperationParams_t* params, uint32_t threadCount);
int32_t VOG_MakeDecodeOperationParams(VOG_DecodeOperationParams_t* params, uint32_t resolution,
                                      uint32_t threadCount);

/* Sizes, frame information and user data; these work whether or not the SDK is initialised. */
uint32_t VOG_GetUncompressedBufferSize(const VOG_CompressedParams_t* compressed,
                                       const VOG_UncompressedParams_t* uncompressed, uint32_t resolution);
uint32_t VOG_GetCompressedBufferSize(const VOG_CompressedParams_t* params);
int32_t VOG_GetInfoFromCompressedFrame(const void* frame, unsigned long frameSize, VOG_CompressedParams_t* info,
                                       unsigned long* chromaCode, unsigned long* scanCode);
int32_t VOG_SetUserData(void* frame, unsigned long frameSize, unsigned long label, const void* payload,
                        unsigned long payloadSize);
int32_t VOG_GetUserData(const void* frame, unsigned long frameSize, unsigned long* label, void* payload,
                        unsigned long payloadSize);

/* Encoder. */
int32_t VOG_CreateEncoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_EncodeOperationParams_t* operation, _VOG_Encoder** encoder);
int32_t VOG_ConfigureEncoder(const VOG_CompressedParams_t* compressed,
                             const VOG_UncompressedParams_t* uncompressed,
                             const VOG_EncodeOperationParams_t* operation, _VOG_Encoder* encoder);
int32_t VOG_EncodeFrame(_VOG_Encoder* encoder, const void* source, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize, uint32_t* written);
void VOG_DeleteEncoder(_VOG_Encoder* encoder);

/* Decoder. */
int32_t VOG_CreateDecoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_DecodeOperationParams_t* operation, _VOG_Decoder** decoder);
int32_t VOG_ConfigureDecoder(const VOG_CompressedParams_t* compressed,
                             const VOG_UncompressedParams_t* uncompressed,
                             const VOG_DecodeOperationParams_t* operation, _VOG_Decoder* decoder);
int32_t VOG_DecodeFrame(_VOG_Decoder* decoder, const void* frame, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize);
void VOG_DeleteDecoder(_VOG_Decoder* decoder);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(VOG_CompressedParams_t) == 24, "compressed-picture record layout");
static_assert(sizeof(VOG_UncompressedParams_t) == 34, "uncompressed-buffer record layout");
static_assert(sizeof(VOG_EncodeOperationParams_t) == 8, "encode operation record layout");
static_assert(sizeof(VOG_DecodeOperationParams_t) == 12, "decode operation record layout");
#else
_Static_assert(sizeof(VOG_CompressedParams_t) == 24, "compressed-picture record layout");
_Static_assert(sizeof(VOG_UncompressedParams_t) == 34, "uncompressed-buffer record layout");
_Static_assert(sizeof(VOG_EncodeOperationParams_t) == 8, "encode operation record layout");
_Static_assert(sizeof(VOG_DecodeOperationParams_t) == 12, "decode operation record layout");
#endif

#endif /* VOG_SDK_H */
