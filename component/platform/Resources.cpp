/*
 * Keeps resource files as maps from type and id to bytes, plus one mutex-guarded chain of open
 * files in opening order with a current file among them. Opening a file pushes it and makes it
 * current. Look-ups search from the current file back to the earliest, and closing the current
 * file falls back to the most recently opened one left. The chain holds raw pointers, so each file
 * must outlive its place in it.
 */
#include "platform/Resources.h"

#include <cstring>
#include <mutex>

#include "platform/Status.h"

namespace host {
namespace {

struct OpenFile {
    int16_t refNum;
    const ResourceFile* file;
};

std::mutex gChainLock;
std::vector<OpenFile> gChain;
int16_t gCurrent = 0;
int16_t gNextRefNum = 1;

}  // namespace

void ResourceFile::Set(OSType type, int16_t id, std::vector<uint8_t> bytes) {
    // Replaces any resource with the same type and id.
    resources_[{type, id}] = std::move(bytes);
}

void ResourceFile::Remove(OSType type, int16_t id) { resources_.erase({type, id}); }

const std::vector<uint8_t>* ResourceFile::Find(OSType type, int16_t id) const {
    auto it = resources_.find({type, id});
    // The pointer stays valid until that entry is replaced or removed or the file is destroyed.
    return it == resources_.end() ? nullptr : &it->second;
}

int16_t OpenResourceFile(const ResourceFile* file) {
    std::lock_guard<std::mutex> lock(gChainLock);
    const int16_t refNum = gNextRefNum++;
    // After 32767 the counter turns non-positive and restarts at 1, so a reference number is never
    // 0, the system file.
    if (gNextRefNum <= 0) gNextRefNum = 1;
    gChain.push_back({refNum, file});
    gCurrent = refNum;
    return refNum;
}

ComponentResult CloseResFile(int16_t refNum) {
    std::lock_guard<std::mutex> lock(gChainLock);
    for (auto it = gChain.begin(); it != gChain.end(); ++it) {
        if (it->refNum != refNum) continue;
        gChain.erase(it);
        if (gCurrent == refNum) gCurrent = gChain.empty() ? 0 : gChain.back().refNum;
        return noErr;
    }
    return paramErr;
}

int16_t CurResFile() {
    std::lock_guard<std::mutex> lock(gChainLock);
    return gCurrent;
}

void UseResFile(int16_t refNum) {
    std::lock_guard<std::mutex> lock(gChainLock);
    if (refNum == 0) {
        gCurrent = 0;
        return;
    }
    for (const OpenFile& open : gChain) {
        if (open.refNum == refNum) gCurrent = refNum;
    }
}

const std::vector<uint8_t>* FindResource(OSType type, int16_t id) {
    std::lock_guard<std::mutex> lock(gChainLock);
    size_t end = 0;
    for (size_t i = 0; i < gChain.size(); ++i) {
        // Example: with chain 1, 2, 3 and 2 current, the search covers 2 then 1, never 3; a
        // current of 0 or an unknown number leaves end at 0 and finds nothing.
        if (gChain[i].refNum == gCurrent) end = i + 1;
    }
    for (size_t i = end; i-- > 0;) {
        if (const std::vector<uint8_t>* bytes = gChain[i].file->Find(type, id)) return bytes;
    }
    return nullptr;
}

ComponentResult CopyResource(const std::vector<uint8_t>& bytes, Handle* out) {
    Handle handle = NewHandle(bytes.size());
    if (!handle) return memFullErr;
    // A zero-size handle has null data, so the copy is skipped.
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    *out = handle;
    return noErr;
}

}  // namespace host
