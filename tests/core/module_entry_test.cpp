// The module's COM entry points and class factory, driven as a client drives them.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "win32/testing.h"

#include "HostTestSupport.h"

namespace {

using host::ComPtr;
using host::kMeetingPluginClassId;

// Each test loads the module through its own host::Module. A fatal failure in SetUp keeps the test
// body from running against a module that is not there.
class ModuleEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.load(hosttest::modulePath())); }

    ComPtr<IClassFactory> factory() {
        ComPtr<IClassFactory> f;
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns one. A caller may therefore get an empty pointer.
        EXPECT_EQ(module.getClassObject(kMeetingPluginClassId, IID_IClassFactory, f.putVoid()), S_OK);
        return f;
    }

    host::Module module;
};

// The GUID is taken by value, so the caller's constant stays as it is. Changing one byte gives a
// near miss that a partial comparison would accept.
GUID withLastByte(GUID g, uint8_t b) {
    g.Data4[7] = b;
    return g;
}

TEST_F(ModuleEntry, AttachTurnsOffThreadNotifications) {
    EXPECT_TRUE(win32::ThreadLibraryCallsDisabled(module.handle()));
}

TEST_F(ModuleEntry, ServesOnlyThePluginClass) {
    const GUID foreign[] = {
        GUID{},
        IID_IUnknown,
        IID_IKelvoPlugin,
        withLastByte(kMeetingPluginClassId, 0x5F),
    };
    for (const GUID& clsid : foreign) {
        // The made-up address is never dereferenced; it only shows whether the call wrote to the
        // pointer.
        void* out = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(module.getClassObject(clsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(out, reinterpret_cast<void*>(0x1234)) << "the out pointer is left alone";
        EXPECT_EQ(module.canUnloadNow(), S_OK) << "nothing was created";
    }
}

TEST_F(ModuleEntry, LiveFactoryKeepsTheModule) {
    EXPECT_EQ(module.canUnloadNow(), S_OK);
    ComPtr<IClassFactory> f = factory();
    ASSERT_TRUE(f);
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);

    // IUnknown and IClassFactory are one object with one count.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(f->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(f.get()));
    // f holds one reference and unknown the second, so AddRef returns 3 and Release goes back to
    // 2.
    EXPECT_EQ(f->AddRef(), 3u);
    EXPECT_EQ(f->Release(), 2u);

    // Dropping one of the two references is not enough: the module stays busy until the factory
    // itself is gone.
    unknown.reset();
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    f.reset();
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_F(ModuleEntry, LivePluginObjectKeepsTheModuleAfterTheFactoryIsGone) {
    // Declared outside the block so that it outlives the factory, which is released at the closing
    // brace.
    ComPtr<IKelvoPlugin> plugin;
    {
        ComPtr<IClassFactory> f = factory();
        ASSERT_EQ(f->CreateInstance(nullptr, IID_IKelvoPlugin, plugin.putVoid()), S_OK);
        ASSERT_TRUE(plugin);
        EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);

    // The first reference came from the creating query; IUnknown is the life-cycle face.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(plugin->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(plugin.get()));
    unknown.reset();
    // unknown was released just before, leaving plugin's single reference, so the pair returns 2
    // and then 1.
    EXPECT_EQ(plugin->AddRef(), 2u);
    EXPECT_EQ(plugin->Release(), 1u);

    // detach gives up the pointer without releasing it, so this Release is the last and returns 0.
    // Without detach, the ComPtr would release a destroyed object a second time.
    EXPECT_EQ(plugin.detach()->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_F(ModuleEntry, TwoPluginObjectsAreCountedApart) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<IKelvoPlugin> a, b;
    // Asking for IUnknown and storing the result as IKelvoPlugin works only because both IIDs
    // answer with the same pointer.
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, a.putVoid()), S_OK);
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IKelvoPlugin, b.putVoid()), S_OK);
    EXPECT_NE(a.get(), b.get());
    // The factory goes first so that only the two plug-in objects can keep the module busy.
    f.reset();
    a.reset();
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    b.reset();
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_F(ModuleEntry, AggregationIsRefusedAndCreatesNothing) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<IClassFactory> outer = factory();  // any live IUnknown will do as the outer object
    void* out = nullptr;
    EXPECT_EQ(f->CreateInstance(outer.get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    f.reset();
    // Both factories must be gone before the check, as either one alone would keep the answer at
    // S_FALSE.
    outer.reset();
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_F(ModuleEntry, LockServerIsNotImplementedAndKeepsNothingLoaded) {
    ComPtr<IClassFactory> f = factory();
    EXPECT_EQ(f->LockServer(TRUE), E_NOTIMPL);
    EXPECT_EQ(f->LockServer(FALSE), E_NOTIMPL);
    // With the factory released, S_OK shows that the refused lock left no count behind.
    f.reset();
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_F(ModuleEntry, RegistrationWritesNothing) {
    // S_FALSE is a success code, so a caller testing with FAILED sees no error, yet it differs
    // from the S_OK of work done.
    EXPECT_EQ(module.registerServer(), S_FALSE);
    EXPECT_EQ(module.unregisterServer(), S_FALSE);
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

// A refused first query leaves no object behind, so the module can still unload.
TEST_F(ModuleEntry, RefusedFirstQueryFreesTheNewObject) {
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(module.getClassObject(kMeetingPluginClassId, IID_IKelvoHub, &out), E_NOINTERFACE);
    // A refused interface sets the pointer to null, while a foreign class id leaves it untouched.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module.canUnloadNow(), S_OK);

    ComPtr<IClassFactory> f = factory();
    // IID_IClassFactory is valid on the factory but not on the object it makes, so the query must
    // reach the new object.
    for (REFIID iid : {IID_IClassFactory, IID_IKelvoHub, IID_IKelvoToolbarEvents}) {
        // Set again on each pass, because the refusal before it left the pointer null.
        out = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(f->CreateInstance(nullptr, iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    f.reset();
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

// The defined, globally bound symbols of the module's dynamic symbol table.
std::set<std::string> exportedSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // An unreadable or too short file gives an empty set, which fails the comparison in the test
    // instead of reading past the buffer.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(file.data());
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr& strtab = sections[sections[i].sh_link];
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
        size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            unsigned bind = ELF64_ST_BIND(syms[k].st_info);
            // Undefined entries are imports and local ones cannot be linked against. Weak symbols
            // count with the global ones, since the loader resolves them too.
            if (syms[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            if (ELF64_ST_VISIBILITY(syms[k].st_other) != STV_DEFAULT)
                continue;
            // st_name is an offset into the string table, where each name ends with a null
            // character.
            names.insert(file.data() + strtab.sh_offset + syms[k].st_name);
        }
    }
    return names;
}

TEST(ModuleExports, OnlyTheFiveEntryPoints) {
    const std::set<std::string> expected = {"DllMain", "DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                            "DllUnregisterServer"};
    // Comparing whole sets fails on a missing entry point as well as on an extra export.
    EXPECT_EQ(exportedSymbols(hosttest::modulePath()), expected);

    // And the loader agrees: the entry points resolve, the module's own classes and globals do not.
    host::Module module;
    ASSERT_TRUE(module.load(hosttest::modulePath()));
    for (const std::string& name : expected)
        EXPECT_NE(GetProcAddress(module.handle(), name.c_str()), nullptr) << name;
    // The _ZTV names are the mangled vtables of the two classes; 14 is the length of the class
    // name that follows.
    for (const char* name : {"g_lModuleObjectCount", "g_hInstance", "_ZTV14CMeetingPlugin", "_ZTV14CPluginFactory"})
        EXPECT_EQ(GetProcAddress(module.handle(), name), nullptr) << name;
}

}  // namespace
