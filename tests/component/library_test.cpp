// The shared library: its dynamic symbol table defines the dispatcher and
// nothing else, and a loaded copy answers through it.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/ComponentCalls.h"

namespace library_test {

// An unreadable or missing file yields an empty vector, which the caller treats as failure.
std::vector<char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
bool ReadAt(const std::vector<char>& file, size_t offset, T* out) {
    // Written as a subtraction so offset + sizeof(T) cannot overflow; memcpy also lets unaligned
    // offsets be read.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(out, file.data() + offset, sizeof(T));
    return true;
}

// Names of the symbols the dynamic symbol table defines.
bool DefinedDynamicSymbols(const std::vector<char>& file, std::set<std::string>* names) {
    Elf64_Ehdr header;
    if (!ReadAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return false;
    }
    bool found = false;
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        // Header i lies at e_shoff + i * e_shentsize; with 64-byte entries, header 3 starts 192
        // bytes in.
        if (!ReadAt(file, header.e_shoff + i * header.e_shentsize, &section)) return false;
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        if (!ReadAt(file, header.e_shoff + section.sh_link * header.e_shentsize, &strings)) return false;
        found = true;
        // The condition stops before a partial trailing entry instead of reading past the section.
        for (size_t offset = section.sh_offset; offset + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
             offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            if (!ReadAt(file, offset, &symbol)) return false;
            // Undefined entries are imports, and entry zero has no name, so neither counts as
            // exported.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
            if (strings.sh_offset + symbol.st_name >= file.size()) return false;
            names->insert(std::string(file.data() + strings.sh_offset + symbol.st_name));
        }
    }
    return found;
}

TEST(ComponentLibrary, ExportsTheDispatcherOnly) {
    const std::vector<char> file = ReadFile(VOG_COMPONENT_LIBRARY);
    ASSERT_FALSE(file.empty()) << VOG_COMPONENT_LIBRARY;
    std::set<std::string> names;
    ASSERT_TRUE(DefinedDynamicSymbols(file, &names));
    // Set equality: the dispatcher must be the only defined dynamic symbol.
    EXPECT_EQ(names, std::set<std::string>{"TARN_ComponentDispatch"});
}

TEST(ComponentLibrary, LoadsAndAnswersThroughTheDispatcher) {
    // RTLD_NOW resolves every reference at load, so an unresolved dependency fails here rather
    // than at the first call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* library = dlopen(VOG_COMPONENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Dispatch = host::ComponentResult (*)(host::ComponentParameters*, void*);
    void* symbol = dlsym(library, "TARN_ComponentDispatch");
    ASSERT_NE(symbol, nullptr);
    Dispatch dispatch = reinterpret_cast<Dispatch>(symbol);
    host::ComponentParameters version = host::MakeComponentParameters(host::kComponentVersionSelect);
    // Null storage works here because the version and can-do selectors need no instance.
    EXPECT_EQ(dispatch(&version, nullptr), 0x00020002);
    host::ComponentParameters canDo = host::MakeComponentParameters(host::kComponentCanDoSelect, int16_t(0x04));
    // The can-do selector answers 1 for selector 0x04.
    EXPECT_EQ(dispatch(&canDo, nullptr), 1);
    // The SDK's entry points must not be reachable through the loaded library.
    EXPECT_EQ(dlsym(library, "VOG_Initialize"), nullptr);
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
