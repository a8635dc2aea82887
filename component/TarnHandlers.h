// The component's selector handlers. Each takes the instance record first and
// answers a platform result code; the dispatcher reaches them through typed
// thunks, so their parameter types must stay as declared here.
#ifndef VOG_COMPONENT_TARNHANDLERS_H
#define VOG_COMPONENT_TARNHANDLERS_H

#include <cstdint>

#include "TarnGlobals.h"
#include "platform/CodecRecords.h"
#include "platform/Components.h"
#include "platform/Dialogs.h"
#include "platform/ImageDescription.h"

using host::ComponentResult;

// Instance, version and codec information.
ComponentResult TARN_Open(TARN_GlobalsRecord* storage, host::ComponentInstance self);
// Null storage answers noErr; otherwise everything the record owns is released and the instance's
// storage is cleared.
ComponentResult TARN_Close(TARN_GlobalsRecord* storage, host::ComponentInstance self);
// Answers 1 for selectors the dispatch tables call or answer noErr for; any other selector is the
// base codec's answer, or 0 without one.
ComponentResult TARN_CanDo(TARN_GlobalsRecord* storage, int16_t selector);
// Runs before open too, as its selector is negative.
ComponentResult TARN_Version(TARN_GlobalsRecord* storage);
// Copies resource "cdci" 256 into info; paramErr for null info, resNotFound when the resource is
// shorter than a CodecInfo.
ComponentResult TARN_GetCodecInfo(TARN_GlobalsRecord* storage, host::CodecInfo* info);

// Present, but no dispatch entry reaches them.
ComponentResult TARN_Target(TARN_GlobalsRecord* storage, host::ComponentInstance target);
// Always reports not equivalent; the table answers badComponentSelector at 0x10 instead.
ComponentResult TARN_IsImageDescriptionEquivalent(TARN_GlobalsRecord* storage,
                                                  host::ImageDescriptionHandle description,
                                                  host::Boolean* equivalent);
// Only writes time; selector 0x01 is answered noErr without a call.
ComponentResult TARN_GetCompressionTime(TARN_GlobalsRecord* storage, host::PixMap* source,
                                        const host::Rect* sourceRect, int16_t depth, uint32_t* spatialQuality,
                                        uint32_t* temporalQuality, uint32_t* time);
// Selector 0x204 is answered noErr by the table without calling this.
ComponentResult TARN_EndBand(TARN_GlobalsRecord* storage, host::ImageSubCodecDecompressRecord* band,
                             int16_t result, int32_t flags);
// Selectors 0x205 and 0x206 are answered badComponentSelector by the table.
ComponentResult TARN_QueueStarting(TARN_GlobalsRecord* storage);
ComponentResult TARN_QueueStopping(TARN_GlobalsRecord* storage);

// Settings and dialog.
ComponentResult TARN_GetSettings(TARN_GlobalsRecord* storage, host::Handle settings);
// Reached through selector 0x0D.
ComponentResult TARN_SetSettings(TARN_GlobalsRecord* storage, host::Handle settings);
// Reached through selector 0x0B.
ComponentResult TARN_RequestSettings(TARN_GlobalsRecord* storage, host::Handle settings, host::Rect* rect,
                                     host::ModalFilterUPP filter);
// Reached through selectors 0x2E, 0x2F and 0x31 respectively, the only served entries between 0x11
// and 0x3C.
ComponentResult TARN_GetDITLForSize(TARN_GlobalsRecord* storage, host::Handle* itemList,
                                    host::Point* requestedSize);
ComponentResult TARN_DITLInstall(TARN_GlobalsRecord* storage, host::DialogPtr dialog, int16_t itemOffset);
ComponentResult TARN_DITLItem(TARN_GlobalsRecord* storage, host::DialogPtr dialog, int16_t itemOffset,
                              int16_t itemNumber);
// Neither this nor the following three handlers has a table entry; their selectors are delegated.
ComponentResult TARN_GetSettingsAsText(TARN_GlobalsRecord* storage, host::Handle* text);
ComponentResult TARN_DITLEvent(TARN_GlobalsRecord* storage, host::DialogPtr dialog, int16_t itemOffset,
                               void* event, int16_t* itemHit, host::Boolean* handled);
ComponentResult TARN_DITLRemove(TARN_GlobalsRecord* storage, host::DialogPtr dialog, int16_t itemOffset);
ComponentResult TARN_DITLValidateInput(TARN_GlobalsRecord* storage, host::Boolean* ok);

// Band compression and decompression (band/).
ComponentResult TARN_GetMaxCompressionSize(TARN_GlobalsRecord* storage, host::PixMap* source,
                                           const host::Rect* sourceRect, int16_t depth, uint32_t quality,
                                           int32_t* size);
// Raises the description to the minimum size, picks the source pixel type and records the buffer
// size in storage.
ComponentResult TARN_PreCompress(TARN_GlobalsRecord* storage, host::CodecCompressParams* params);
// Needs the size from pre-compress; writes one coded frame plus any alpha, and rewrites the
// description.
ComponentResult TARN_BandCompress(TARN_GlobalsRecord* storage, host::CodecCompressParams* params);
// Answers dataSize unchanged.
ComponentResult TARN_GetCompressedImageSize(TARN_GlobalsRecord* storage, host::ImageDescriptionHandle description,
                                            void* data, int32_t dataSize, void* dataProc, int32_t* size);
// Reached through selectors 0x200 to 0x203 respectively.
ComponentResult TARN_Preflight(TARN_GlobalsRecord* storage, host::CodecDecompressParams* params);
ComponentResult TARN_Initialize(TARN_GlobalsRecord* storage, host::ImageSubCodecDecompressCapabilities* cap);
ComponentResult TARN_BeginBand(TARN_GlobalsRecord* storage, host::CodecDecompressParams* params,
                               host::ImageSubCodecDecompressRecord* band, uint32_t flags);
ComponentResult TARN_DrawBand(TARN_GlobalsRecord* storage, host::ImageSubCodecDecompressRecord* band);

#endif
