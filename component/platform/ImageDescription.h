// Image descriptions of the host platform stand-in: the picture's fixed
// description and its store of typed extensions, several of one type allowed,
// numbered from 1 in the order they were added.
#ifndef VOG_COMPONENT_PLATFORM_IMAGEDESCRIPTION_H
#define VOG_COMPONENT_PLATFORM_IMAGEDESCRIPTION_H

#include <cstdint>
#include <vector>

#include "platform/Memory.h"
#include "platform/PlatformTypes.h"

namespace host {

struct ImageDescriptionExtension {
    OSType type;
    std::vector<uint8_t> bytes;
};

struct ImageDescription {
    OSType cType = 0;  // the codec's four-character code
    int16_t width = 0;
    int16_t height = 0;
    int32_t dataSize = 0;
    Str31 name = {};  // length-prefixed
    int16_t depth = 0;
    std::vector<ImageDescriptionExtension> extensions;
};

using ImageDescriptionHandle = ImageDescription*;

// Stores a copy of the handle's bytes; memFullErr when the copy fails.
ComponentResult AddImageDescriptionExtension(ImageDescriptionHandle description, Handle extension, OSType type);
ComponentResult CountImageDescriptionExtensionType(ImageDescriptionHandle description, OSType type, long* count);
// A new handle holding extension `index` (from 1) of the type; paramErr for
// an index out of range, memFullErr when the handle cannot be made.
ComponentResult GetImageDescriptionExtension(ImageDescriptionHandle description, Handle* extension, OSType type,
                                             long index);
// Removes extension `index` (from 1) of the type; paramErr for an index out
// of range.
ComponentResult RemoveImageDescriptionExtension(ImageDescriptionHandle description, OSType type, long index);

// Writes a C string as a length-prefixed string into a buffer of `capacity`
// bytes, cutting it to fit.
void CopyCStringToPascal(const char* source, unsigned char* destination, size_t capacity);

}  // namespace host

#endif
