/*
 * Checks how files are found and read through an ordered list of root folders, and where listings,
 * fonts, saves and the shipped assets come from. Some tests pass their roots in; others use the
 * list shared by the whole process, which SetRoots and a living World change. The shipped names,
 * the environment and the current folder are shared in the same way. A test that changes one of
 * these puts it back, since later tests run in the same process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/EngineConfig.h"
#include "platform/core/Os.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"
#include "platform/text/Font.h"
#include "support/Folders.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A new temporary folder, removed with all it holds when the object ends. It cannot be copied,
// because two owners would both delete the same tree.
struct Folder {
    fs::path path;
    Folder() : path(os::MakeTempDirectory("dh-files-")) {}
    // A font stays mapped for the run: on Windows it cannot be deleted before the end.
    ~Folder() { testsupport::RemoveTree(path); }
    // A file's full path as the file layer gives it (the system's separators).
    std::string At(const std::string& rel) const {
        // Normalizing brings the separators into one form, so the result can be compared as plain
        // text with what the file layer returns.
        return os::Utf8((path / os::PathFromUtf8(rel)).lexically_normal());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string Write(const std::string& rel, const std::string& bytes) const {
        // Makes the folders in between, so a test can write "art/house.json" straight into an
        // empty folder.
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel, std::ios::binary) << bytes;
        return (path / rel).string();
    }
    std::string str() const { return path.string(); }
};

// Runs `body` with the current folder set to `dir`.
template <class F>
void InFolder(const fs::path& dir, F body) {
    // The current folder belongs to the whole process, so it is remembered here and set back once
    // `body` has run.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(before);
}

}  // namespace

TEST(Files, ALogicalPathResolvesInTheFirstRootThatHoldsIt) {
    Folder a, b;
    a.Write("scenes/Both.json", "from a");
    b.Write("scenes/Both.json", "from b");
    b.Write("scenes/OnlyB.json", "only b");
    const std::vector<std::string> roots = {a.str(), b.str()};
    // Both.json lies in both roots and the earlier root wins. A path with ".." is still found when
    // it ends inside a root, while a folder's name and an empty path count as not found.
    struct Case {
        const char* path;
        const char* expected;  // nullptr: not found
    } cases[] = {
        {"scenes/Both.json", "from a"},
        {"scenes/OnlyB.json", "only b"},
        {"scenes/../scenes/OnlyB.json", "only b"},
        {"scenes/None.json", nullptr},
        {"scenes", nullptr},  // a folder is not a file
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, error;
        const bool ok = files::Read(c.path, roots, text, &error);
        ASSERT_EQ(ok, c.expected != nullptr) << error;
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
    }
}

// The message lists the roots in the order they were searched, joined by a comma and a space.
TEST(Files, AMissingFileNamesThePathAndEveryRootLookedIn) {
    Folder a, b;
    std::string text, error;
    EXPECT_FALSE(files::Read("templates/Gone.json", {a.str(), b.str()}, text, &error));
    EXPECT_EQ(error, "no file templates/Gone.json in " + a.str() + ", " + b.str());
}

TEST(Files, AFullPathIsReadAsItIsWithEveryByte) {
    Folder a;
    // The length is given because the text holds a zero byte: without it the string would end
    // after "RIFF". The \r\n and \xff would show any translation of line ends or characters.
    const std::string bytes("RIFF\0\x01\xff\r\n end", 13);
    const std::string full = a.Write("sound/Raw.wav", bytes);
    std::string text;
    // The only root does not exist, so the file can only have been found by its full path.
    ASSERT_TRUE(files::Read(full, {"/nonexistent-root"}, text));
    EXPECT_EQ(text, bytes);
    std::string error;
    EXPECT_FALSE(files::Read(a.str() + "/sound/Other.wav", {a.str()}, text, &error));
    // No roots are listed this time, since a full path is not looked up in them, even though one
    // was passed.
    EXPECT_EQ(error, "no file " + a.str() + "/sound/Other.wav");
}

// A hit in the current folder comes back just as it was given, still relative. A hit in a root
// comes back as a full path.
TEST(Files, AGivenPathPrefersTheCurrentFolderThenTheRoots) {
    Folder here, root;
    here.Write("scripts/Walk.txt", "here");
    root.Write("scripts/Walk.txt", "root");
    root.Write("scripts/Run.txt", "root run");
    InFolder(here.path, [&] {
        EXPECT_EQ(files::FindGiven("scripts/Walk.txt", {root.str()}),
                  std::optional<std::string>("scripts/Walk.txt"));
        EXPECT_EQ(files::FindGiven("scripts/Run.txt", {root.str()}), root.At("scripts/Run.txt"));
        EXPECT_EQ(files::FindGiven("scripts/Nowhere.txt", {root.str()}), std::nullopt);
    });
}

TEST(Files, AListingJoinsTheRootsOnceEachSortedAndFiltered) {
    Folder a, b;
    a.Write("art/house.json", "{}");
    a.Write("art/house.png", "");
    b.Write("art/ghosts.json", "{}");
    b.Write("art/house.json", "{}");
    fs::create_directories(b.path / "art" / "folder.json");
    files::SetRoots({a.str(), b.str(), "/nonexistent-root"});
    // house.json lies in both roots and is listed once. The .png is filtered out by its ending,
    // folder.json is left out because it is a folder, and the root that does not exist is skipped
    // without an error.
    EXPECT_EQ(files::List("art", ".json"), (std::vector<std::string>{"ghosts.json", "house.json"}));
    EXPECT_TRUE(files::List("none", ".json").empty());
    // Sets the shared list back to the roots that apply when a config names no folder of its own.
    files::SetRoots(files::RootsFor("", ""));
}

// Worlds can be nested: each puts its own folders in front of the list when it is made and takes
// them away when it ends, so the innermost one is asked first.
TEST(Files, AWorldLooksInItsOwnFoldersFirstWhileItRuns) {
    Folder mine, inner;
    mine.Write("project/physics.json", "mine");
    inner.Write("project/physics.json", "inner");
    const auto before = files::Roots();
    {
        EngineConfig config;
        config.assetDir = mine.str();
        World world(config);
        EXPECT_EQ(files::Find("project/physics.json"), mine.At("project/physics.json"));
        {
            EngineConfig innerConfig;
            // This one uses generatedAssetDir where the outer World used assetDir; both kinds of
            // folder go in front of the shipped roots.
            innerConfig.generatedAssetDir = inner.str();
            World nested(innerConfig);
            EXPECT_EQ(files::Find("project/physics.json"), inner.At("project/physics.json"));
        }
        EXPECT_EQ(files::Find("project/physics.json"), mine.At("project/physics.json"));
        // Whatever the folder lacks comes from the shipped roots behind it.
        EXPECT_TRUE(files::Find("project/fonts.json").has_value());
    }
    // Compares the whole list, so a root left behind or put in another order would be noticed.
    EXPECT_EQ(files::Roots(), before);
}

TEST(Files, AFontShippedInTheAssetRootsWinsAndTheSystemCopyStandsIn) {
    const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The system font is the source of the shipped copy as well as the fallback, so the test stops
    // here on a machine without it.
    ASSERT_TRUE(fs::exists(system));
    Folder shipped;
    fs::create_directories(shipped.path / "fonts");
    fs::copy_file(system, shipped.path / "fonts" / "Shipped.ttf");
    EngineConfig config;
    config.assetDir = shipped.str();
    World world(config);
    struct Case {
        const char* name;
        const char* file;
        const char* systemFile;
        bool valid;
    } cases[] = {
        {"ShippedOnly", "fonts/Shipped.ttf", "", true},
        {"ShippedOverBrokenSystem", "fonts/Shipped.ttf", "/nonexistent/font.ttf", true},
        {"SystemStandsIn", "fonts/NotShipped.ttf", system.c_str(), true},
        {"Neither", "fonts/NotShipped.ttf", "/nonexistent/font.ttf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontDesc d;
        d.name = std::string("FilesTest") + c.name;
        d.file = c.file;
        d.systemFile = c.systemFile;
        RegisterFont(d);
        auto f = FindFont(d.name);
        // A font without a usable file can still be found by its name; only valid() tells that
        // nothing was loaded.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->valid(), c.valid);
    }
}

#ifdef _WIN32
// The expected path is built through UTF-8, so a user name with letters outside ASCII compares
// correctly.
TEST(Files, SavesGoInTheUsersApplicationDataFolder) {
    const char* appdata = std::getenv("APPDATA");
    ASSERT_NE(appdata, nullptr);
    EXPECT_EQ(files::SaveDirectory("duskhouse"), os::Utf8(os::PathFromUtf8(appdata) / "duskhouse"));
}
#else
// Saves go to $XDG_DATA_HOME/duskhouse, or to ~/.local/share/duskhouse when the variable is unset
// or empty. Asking for the folder does not create it, and asking again when it holds saves changes
// nothing.
TEST(Files, SavesStayWhereTheLinuxGameAlwaysKeptThem) {
    Folder home, xdg;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldXdgRaw = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv calls below may change or free the text behind the pointer.
    // Afterwards the pointer only tells whether the variable was set at all.
    const std::string oldXdg = oldXdgRaw ? oldXdgRaw : "";
    struct Case {
        const char* name;
        std::string xdgValue;  // "unset": not in the environment
        fs::path expected;
    } cases[] = {
        {"XdgDataHome", xdg.str(), xdg.path / "duskhouse"},
        {"XdgUnset", "unset", home.path / ".local" / "share" / "duskhouse"},
        {"XdgEmptyCountsAsUnset", "", home.path / ".local" / "share" / "duskhouse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // HOME points into a temporary folder for each case, so the real saves of whoever runs the
        // test are not touched.
        setenv("HOME", home.str().c_str(), 1);
        if (c.xdgValue == "unset")
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", c.xdgValue.c_str(), 1);
        EXPECT_EQ(files::SaveDirectory("duskhouse"), c.expected.string());
        EXPECT_FALSE(fs::exists(c.expected)) << "nothing is stored until the settings store";
        // A folder that holds saves stays as it is.
        fs::create_directories(c.expected);
        std::ofstream(c.expected / "settings.json") << "{}";
        EXPECT_EQ(files::SaveDirectory("duskhouse"), c.expected.string());
        EXPECT_TRUE(fs::exists(c.expected / "settings.json"));
        fs::remove_all(c.expected);
    }
    setenv("HOME", oldHome.c_str(), 1);
    // Unset and empty are kept apart here, so the environment ends up exactly as it was.
    if (oldXdgRaw)
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
#endif

// The shipped roots are found by the names the program gives: none without them, the
// build tree's note and the install's share folder with them, and a World whose config
// names them sets them while one that names none keeps them.
TEST(Files, TheShippedRootsAreFoundByTheNamesTheProgramGives) {
    // Kept so the names can be put back at the end; later tests rely on them to find the shipped
    // assets.
    const files::ShippedNames given = files::GetShippedNames();
    ASSERT_FALSE(given.buildTreeNote.empty()) << "the test program names the build tree's note";
    const fs::path exe = os::PathFromUtf8(files::ExecutableDirectory());
    // The note beside the program lists one root per line. Reading it here gives the expected list
    // without asking the code under test.
    std::vector<std::string> noted;
    {
        std::ifstream note(exe / given.buildTreeNote);
        ASSERT_TRUE(note) << "no " << given.buildTreeNote << " beside " << exe;
        for (std::string line; std::getline(note, line);)
            if (!line.empty()) noted.push_back(line);
    }
    ASSERT_FALSE(noted.empty());

    files::SetShippedNames({});
    EXPECT_TRUE(files::RootsFor("", "").empty());

    const Folder unique;  // its name, for a share folder no one else has
    const std::string name = os::Utf8(unique.path.filename());
#ifdef _WIN32
    const fs::path share = (exe / "share" / name).lexically_normal();
#else
    // An install keeps its program in a folder next to "share", hence the step up; on Windows
    // "share" lies beside the program itself. The path is normalized because the roots are
    // compared as text.
    const fs::path share = (exe / ".." / "share" / name).lexically_normal();
#endif
    fs::create_directories(share);
    files::SetShippedNames({name, given.buildTreeNote});
    std::vector<std::string> both{os::Utf8(share)};
    both.insert(both.end(), noted.begin(), noted.end());
    EXPECT_EQ(files::RootsFor("", ""), both) << "the share folder, then the build tree's folders";
    // Names that lead to no folder and no note add no roots and raise no error.
    files::SetShippedNames({"no-such-share-folder", "no-such-note.txt"});
    EXPECT_TRUE(files::RootsFor("", "").empty());

    {
        EngineConfig config;
        config.shareFolderName = name;
        config.buildTreeNote = given.buildTreeNote;
        World world(config);
        EXPECT_EQ(files::Roots(), both);
        // Made while `world` is still alive: its empty config must not clear the names that were
        // set before it.
        World plain{EngineConfig{}};
        EXPECT_EQ(files::Roots(), both) << "a config that names nothing keeps the names";
    }
    // Put back before the last check, which expects the build tree's folders alone once the share
    // folder is gone.
    files::SetShippedNames(given);
    std::error_code ec;
    fs::remove(share, ec);
    // remove deletes a folder only when it is empty, so a "share" folder that holds anything else
    // stays, and the error code keeps that from throwing.
    fs::remove(share.parent_path(), ec);  // only when it was made for this test (empty)
    EXPECT_EQ(files::RootsFor("", ""), noted);
}
