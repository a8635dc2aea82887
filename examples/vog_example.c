/* Encodes a generated 16-bit 4:2:2 picture with the resolution-independent
   profile 1271, labels the frame, reads its description back and decodes it.
   Build (from the repository, after cmake --preset demo && cmake --build --preset demo):
     cc -std=c11 examples/vog_example.c -Isrc/sdk/include build/demo/libvogcore.a -lstdc++ -lpthread -lm
        -o build/demo/vog_example */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "VOG_SDK.h"

static int Check(int32_t status, const char* what) {
    char text[60];
    if (status == VOG_SUCCESS) return 1;
    VOG_GetErrorString(status, text);
    fprintf(stderr, "%s: %d %s\n", what, (int)status, text);
    return 0;
}

int main(void) {
    const uint32_t width = 1280, height = 720;
    VOG_CompressedParams_t picture, info;
    VOG_UncompressedParams_t buffer;
    VOG_EncodeOperationParams_t encodeOp;
    VOG_DecodeOperationParams_t decodeOp;
    _VOG_Encoder* encoder = NULL;
    _VOG_Decoder* decoder = NULL;
    uint32_t frameBytes, bufferBytes, written = 0, x, y, worst = 0;
    uint16_t *pixels, *decoded;
    uint8_t* frame;
    const char label[] = "take 1";
    int ok;

    if (!Check(VOG_Initialize(), "VOG_Initialize")) return 1; /* once */

    /* The coded picture: 1271 at 1280x720, 10 bits. */
    VOG_MakeCompressedParamsRI(&picture, 1271, width, height, VOG_COLOR_VOLUME_YCBCR, 10);
    frameBytes = VOG_GetCompressedBufferSize(&picture);

    /* The caller's buffer: 16-bit 4:2:2 YCbCr (Cb Y0 Cr Y1), 10 bits at the
       top of each word, progressive, row bytes computed. */
    VOG_MakeUncompressedParams(&buffer, VOG_COMPONENT_16BIT_10_6, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE,
                               VOG_WIDTH_FRAME, 0, 0);
    bufferBytes = VOG_GetUncompressedBufferSize(&picture, &buffer, VOG_RESOLUTION_FULL);
    if (frameBytes == 0 || bufferBytes == 0) return 1;

    /* Buffers handed to the SDK are 16-byte aligned. */
    pixels = aligned_alloc(16, (bufferBytes + 15) / 16 * 16);
    decoded = aligned_alloc(16, (bufferBytes + 15) / 16 * 16);
    frame = aligned_alloc(16, (frameBytes + 15) / 16 * 16);
    if (pixels == NULL || decoded == NULL || frame == NULL) return 1;

    /* A horizontal luma ramp over grey chroma, at video levels (64 to 940). */
    for (y = 0; y < height; ++y)
        for (x = 0; x < width; x += 2) {
            uint16_t* p = pixels + (size_t)y * width * 2 + (size_t)x * 2;
            p[0] = 512 << 6;                                   /* Cb */
            p[1] = (uint16_t)((64 + x * 876 / width) << 6);       /* Y0 */
            p[2] = 512 << 6;                                   /* Cr */
            p[3] = (uint16_t)((64 + (x + 1) * 876 / width) << 6); /* Y1 */
        }

    /* Encoding on 4 threads. */
    VOG_MakeEncodeOperationParams(&encodeOp, 4);
    ok = Check(VOG_CreateEncoder(&picture, &buffer, &encodeOp, &encoder), "VOG_CreateEncoder") &&
         Check(VOG_EncodeFrame(encoder, pixels, frame, bufferBytes, frameBytes, &written), "VOG_EncodeFrame");
    VOG_DeleteEncoder(encoder);
    if (!ok) return 1;

    /* A label in the frame's user data, and the frame's description. */
    if (!Check(VOG_SetUserData(frame, frameBytes, 3, label, sizeof label), "VOG_SetUserData")) return 1;
    VOG_MakeCompressedParamsHD(&info, 0);
    if (!Check(VOG_GetInfoFromCompressedFrame(frame, frameBytes, &info, NULL, NULL), "VOG_GetInfoFromCompressedFrame"))
        return 1;

    /* Decoding at full resolution (or VOG_RESOLUTION_HALF, _QUARTER). */
    VOG_MakeDecodeOperationParams(&decodeOp, VOG_RESOLUTION_FULL, 4);
    ok = Check(VOG_CreateDecoder(&picture, &buffer, &decodeOp, &decoder), "VOG_CreateDecoder") &&
         Check(VOG_DecodeFrame(decoder, frame, decoded, frameBytes, bufferBytes), "VOG_DecodeFrame");
    VOG_DeleteDecoder(decoder);
    if (!ok) return 1;

    for (x = 0; x < bufferBytes / 2; ++x) {
        const uint32_t a = pixels[x] >> 6, b = decoded[x] >> 6;
        if ((a > b ? a - b : b - a) > worst) worst = a > b ? a - b : b - a;
    }
    printf("ID %u, %ux%u, %u bits: %u of %u frame bytes written, largest sample error %u\n",
           (unsigned)info.compressionID, (unsigned)info.width, (unsigned)info.height, (unsigned)info.bitDepth,
           (unsigned)written, (unsigned)frameBytes, (unsigned)worst);
    free(pixels);
    free(decoded);
    free(frame);
    return worst <= 8 ? 0 : 1;
}
