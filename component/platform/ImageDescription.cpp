/*
 * Keeps typed extension byte blocks in an image description and copies Pascal strings. Extensions
 * are stored in insertion order. Within one type they are numbered from 1, so count, get and
 * remove agree on which entry index n means. Get returns a fresh handle the caller owns. Remove
 * shifts later entries of the same type down by one.
 */
#include "platform/ImageDescription.h"

#include <cstring>
#include <new>

#include "platform/Status.h"

namespace host {

ComponentResult AddImageDescriptionExtension(ImageDescriptionHandle description, Handle extension, OSType type) {
    if (!description || !extension) return paramErr;
    // Adding costs an allocation on the host too; let it fail the same way.
    Handle probe = NewHandle(0);
    if (!probe) return memFullErr;
    DisposeHandle(probe);
    const size_t size = GetHandleSize(extension);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*extension);
    description->extensions.push_back({type, std::vector<uint8_t>(bytes, bytes + size)});
    return noErr;
}

ComponentResult CountImageDescriptionExtensionType(ImageDescriptionHandle description, OSType type, long* count) {
    if (!description || !count) return paramErr;
    long n = 0;
    // A bool match adds 1 to the count.
    for (const ImageDescriptionExtension& extension : description->extensions) n += extension.type == type;
    *count = n;
    return noErr;
}

ComponentResult GetImageDescriptionExtension(ImageDescriptionHandle description, Handle* extension, OSType type,
                                             long index) {
    if (!description || !extension) return paramErr;
    long n = 0;
    for (const ImageDescriptionExtension& stored : description->extensions) {
        // The counter advances only for entries of the requested type. Index 1 is the first of
        // that type, so 0 or a number past the count returns paramErr.
        if (stored.type != type || ++n != index) continue;
        Handle copy = NewHandle(stored.bytes.size());
        if (!copy) return memFullErr;
        if (!stored.bytes.empty()) std::memcpy(*copy, stored.bytes.data(), stored.bytes.size());
        *extension = copy;
        return noErr;
    }
    return paramErr;
}

ComponentResult RemoveImageDescriptionExtension(ImageDescriptionHandle description, OSType type, long index) {
    if (!description) return paramErr;
    long n = 0;
    for (auto it = description->extensions.begin(); it != description->extensions.end(); ++it) {
        if (it->type != type || ++n != index) continue;
        // The function returns right after erase because the iterator is invalid from then on.
        description->extensions.erase(it);
        return noErr;
    }
    return paramErr;
}

void CopyCStringToPascal(const char* source, unsigned char* destination, size_t capacity) {
    if (!destination || capacity == 0) return;
    size_t length = source ? std::strlen(source) : 0;
    // The capacity includes the length byte. Capacity 10 allows 9 characters, and capacity 300 is
    // limited to 255. No terminating zero is written.
    const size_t limit = capacity - 1 < 255 ? capacity - 1 : 255;
    if (length > limit) length = limit;
    destination[0] = uint8_t(length);
    if (length) std::memcpy(destination + 1, source, length);
}

}  // namespace host
