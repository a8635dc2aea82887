// Resource files of the host platform stand-in: typed, numbered byte blocks,
// and the chain of open files that resource look-ups search.
#ifndef VOG_COMPONENT_PLATFORM_RESOURCES_H
#define VOG_COMPONENT_PLATFORM_RESOURCES_H

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/Memory.h"
#include "platform/PlatformTypes.h"

namespace host {

class ResourceFile {
public:
    void Set(OSType type, int16_t id, std::vector<uint8_t> bytes);
    void Remove(OSType type, int16_t id);
    const std::vector<uint8_t>* Find(OSType type, int16_t id) const;

private:
    std::map<std::pair<OSType, int16_t>, std::vector<uint8_t>> resources_;
};

// Reference number 0 stands for the system file, which holds nothing here.
int16_t OpenResourceFile(const ResourceFile* file);  // pushes the file and makes it current
ComponentResult CloseResFile(int16_t refNum);        // paramErr for a file that is not open
int16_t CurResFile();
void UseResFile(int16_t refNum);  // ignored for a file that is not open
// Searches the current file, then the files opened before it.
const std::vector<uint8_t>* FindResource(OSType type, int16_t id);
// A copy of a resource in a new handle: resNotFound or memFullErr on failure.
ComponentResult CopyResource(const std::vector<uint8_t>& bytes, Handle* out);

}  // namespace host

#endif
