// The page's address may set the few flags a test needs; anything else, and anything
// that could name a path, a file or an address, is left out with a line saying why.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WebQuery.h"

using namespace duskhouse;

namespace duskhouse {
namespace {

using Flags = std::vector<std::string>;

TEST(WebQuery, TakesTheKnownFlagsAndLeavesOutEverythingElse) {
    struct Case {
        const char* query;
        Flags flags;
        size_t ignored;
        int speed;
    };
    const Case cases[] = {
        {"", {}, 0, 1},
        {"?", {}, 0, 1},
        {"?autopilot", {"--autopilot"}, 0, 1},
        {"?autopilot&autopilot=1&mobile&mobile", {"--autopilot", "--touch-first"}, 0, 1},
        {"?scene=InGame&language=ja", {"--scene", "InGame", "--language", "ja"}, 0, 1},
        {"language=zh-TW", {"--language", "zh-TW"}, 0, 1},
        {"?language=zh%2DCN", {"--language", "zh-CN"}, 0, 1},
        {"?speed=8&autopilot", {"--autopilot"}, 0, 8},
        // A scene is a name, never a path or a file.
        {"?scene=../../save/settings", {}, 1, 1},
        {"?scene=%2Fassets%2Fscenes%2FLogo.json", {}, 1, 1},
        {"?scene=Logo.json", {}, 1, 1},
        {"?scene=", {}, 1, 1},
        {"?language=xx-nowhere", {}, 1, 1},
        {"?speed=0", {}, 1, 1},
        {"?speed=17", {}, 1, 1},
        {"?speed=9999999999999", {}, 1, 1},
        // Flags that take files or folders are not the page's to set.
        {"?data-dir=/tmp&record=/save/x&input-script=a", {}, 3, 1},
        {"?--data-dir=/tmp", {}, 1, 1},
        {"?&&autopilot&&", {"--autopilot"}, 0, 1},
        {"?unknown=1&scene=Title", {"--scene", "Title"}, 1, 1},
    };
    for (const Case& c : cases) {
        const WebQuery q = ParseWebQuery(c.query);
        EXPECT_EQ(q.flags, c.flags) << c.query;
        EXPECT_EQ(q.ignored.size(), c.ignored) << c.query;
        EXPECT_EQ(q.speed, c.speed) << c.query;
    }
}

TEST(WebQuery, EachLeftOutPartIsNamedWithTheReason) {
    const WebQuery q = ParseWebQuery("?scene=a/b&cheat=1");
    ASSERT_EQ(q.ignored.size(), 2u);
    EXPECT_EQ(q.ignored[0], "'scene=a/b': a scene is named by letters, digits and '_'");
    EXPECT_EQ(q.ignored[1], "'cheat=1': not a flag the page knows");
}

}  // namespace
}  // namespace duskhouse
