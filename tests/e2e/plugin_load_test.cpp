// The built plug-in folder, loaded as the host loads it: dlopen, then c4d_main.
#include "host/host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kRefusedVersion = 25003;
#else
constexpr Int32 kRefusedVersion = 2022999;
#endif

constexpr Int32 kPatchObject = 1018032;
constexpr Int32 kHelpCommand = 1033538;

// Opens the built library and returns its c4d_main, or null when the library or the symbol cannot
// be found. RTLD_NOW resolves every function here, so a missing one fails the load instead of a
// later call. The handle is not closed, so a second call gets the copy already loaded.
C4DMainFunction LoadEntry()
{
    const std::string library = std::string(CORVELLA_PLUGIN_DIR) + "/" + CORVELLA_LIBRARY_NAME;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value; the callers assert on the null instead.
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle ? reinterpret_cast<C4DMainFunction>(dlsym(handle, "c4d_main")) : nullptr;
}

// Carries a number in the pointer argument of c4d_main. The result is no address and must not be
// dereferenced.
void* MessageId(Int32 id)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}

} // namespace

TEST(BuiltPlugin, ExportsOnlyItsEntryAndStartsInTheHost)
{
    C4DMainFunction entry = LoadEntry();
    ASSERT_NE(entry, nullptr);
    HostFunctionTable table{HostDefaultVersion()};
    Filename folder(CORVELLA_PLUGIN_DIR);

    EXPECT_EQ(entry(1, &table, nullptr, &folder), 1);
    EXPECT_EQ(entry(6, MessageId(1), nullptr, nullptr), 1);
    EXPECT_EQ(entry(2, nullptr, nullptr, nullptr), 1);
    ASSERT_NE(FindPlugin(kPatchObject), nullptr);
    EXPECT_EQ(FindPlugin(kPatchObject)->name, String("#$3 Corvella Patch"));

    BaseDocument doc;
    SetActiveDocument(&doc);
    BaseObject* patch = BaseObject::Alloc(kPatchObject);
    ASSERT_NE(patch, nullptr);
    doc.InsertObject(patch, nullptr, nullptr);
    doc.SetActiveObject(patch);
    std::vector<String> shown;
    // Events of other kinds are dropped, so the count of one below is a count of html events
    // alone.
    HostSetEventListener(
        [&shown](const String& kind, const String& text)
        {
            if (kind == String("html"))
                shown.push_back(text);
        });
    EXPECT_TRUE(RunCommand(kHelpCommand, &doc));
    // The listener holds a reference to the local vector, so it is removed before the vector goes
    // out of scope.
    HostSetEventListener(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], String(CORVELLA_PLUGIN_DIR "/manual/pages/index_en.html?c=cv"));
    SetActiveDocument(nullptr);
    BaseObject::Free(patch);

    EXPECT_EQ(entry(3, nullptr, nullptr, nullptr), 1);
    ClearPluginRegistry();
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "PluginStart"), nullptr);
}

TEST(BuiltPlugin, RefusesAnOlderHost)
{
    C4DMainFunction entry = LoadEntry();
    ASSERT_NE(entry, nullptr);
    // Apart from the version in this table, the call matches the first one in the other test,
    // which returns 1.
    HostFunctionTable table{kRefusedVersion};
    Filename folder(CORVELLA_PLUGIN_DIR);
    EXPECT_EQ(entry(1, &table, nullptr, &folder), -3);
}

TEST(BuiltPlugin, FolderHoldsTheLibraryWithItsResourcesAndManual)
{
    const Filename folder(CORVELLA_PLUGIN_DIR);
    EXPECT_TRUE(GeFExist(folder.Join(CORVELLA_LIBRARY_NAME)));
    EXPECT_TRUE(GeFExist(folder.Join("res"), true));
    EXPECT_TRUE(GeFExist(folder.Join("res").Join("description").Join("Ocorvella.json")));
    for (const char* icon : {"icon_help.tif", "icon_selector.tif", "icon_corvella.tif",
                             "icon_multipatch.tif", "icon_splinecage.tif"})
    {
        BaseBitmap bmp;
        EXPECT_TRUE(bmp.Load(folder.Join("res").Join(icon))) << icon;
        EXPECT_EQ(bmp.GetBw(), 32);
    }
    EXPECT_TRUE(GeFExist(folder.Join("manual").Join("pages").Join("index_en.html")));
}
