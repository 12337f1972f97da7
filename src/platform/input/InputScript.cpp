/*
 * Reads a text script of timed input and plays it into a world. Parse turns each line that is not
 * blank into a step with a frame number, an event and its line number, using LineReader to take
 * words and to report errors as file, line and reason. InputScriptPlayer sends the steps that are
 * due to the scripted input functions before a frame. Waits split the script into sections, and
 * frame numbers count from the start of their section. RunInputScript joins the two and runs the
 * world's frames until the script is played, the world quits or the limit is reached.
 */
#include "platform/input/InputScript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/core/FloatChars.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"

namespace engine {

namespace {

// Indexed by the value of Key, so the order must follow the enum exactly. A key added to the enum
// needs its name at the same place, or the names after it name the wrong keys.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Up", "Down", "Left", "Right", "Escape", "Enter", "Space", "F11", "F3", "Tab", "W", "A",
    "S",  "D",    "B",    "C",     "E",      "F",     "G",     "H",   "I",  "J",   "K", "L",
    "M",  "N",    "O",    "P",     "Q",      "R",     "T",     "U",   "V",  "X",   "Y", "Z"};
// In the order of PadButton, for the same reason.
constexpr std::array<const char*, static_cast<size_t>(PadButton::Count)> kButtonNames = {
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight", "A", "Start", "B", "Back"};
// A pointer id past this is a typo, not a tenth finger.
constexpr int kMaxPointerId = 9;

// Ignores case for ASCII letters, so "escape" finds Escape. This is used for key and button names;
// words such as key or down must be written in lower case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <size_t N>
std::string NameList(const std::array<const char*, N>& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Splits one line into words and hands them out from left to right. The words are views into the
// line and the file name is a reference, so both must outlive the reader. The reading methods
// throw InputScriptError through Fail when a word is missing or wrong.
class LineReader {
public:
    LineReader(const std::string& file, int line, std::string_view text) : file_(file), line_(line) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
            // A carriage return counts as a blank, so files with Windows line ends read the same.
            // The check below drops the empty word that trailing blanks would leave.
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
            if (j > i) words_.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    bool empty() const { return words_.empty(); }
    bool atEnd() const { return at_ >= words_.size(); }

    [[noreturn]] void Fail(const std::string& what) const {
        throw InputScriptError(file_ + ":" + std::to_string(line_) + ": " + what);
    }
    std::string_view Word(const char* expected) {
        if (atEnd()) Fail(std::string("expected ") + expected + " at the end of the line");
        return words_[at_++];
    }
    // Takes the word only if it matches and otherwise leaves it for the next read, which is how
    // optional parts such as a pointer id are recognised.
    bool Accept(std::string_view word) {
        if (!atEnd() && words_[at_] == word) {
            ++at_;
            return true;
        }
        return false;
    }
    void Expect(std::string_view word) {
        std::string_view got = Word(std::string("'" + std::string(word) + "'").c_str());
        if (got != word) Fail("expected '" + std::string(word) + "', got '" + std::string(got) + "'");
    }
    int Int(const char* what, int lo, int hi) {
        std::string_view w = Word(what);
        int v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The number must use up the whole word, so "12x" is refused, not read as 12.
        if (ec != std::errc() || p != w.data() + w.size())
            Fail(std::string("bad ") + what + " '" + std::string(w) + "' (a whole number)");
        if (v < lo || v > hi)
            Fail(std::string(what) + " " + std::string(w) + " out of range " + std::to_string(lo) + ".." +
                 std::to_string(hi));
        return v;
    }
    float Float(const char* what, float lo, float hi) {
        std::string_view w = Word(what);
        float v = 0;
        auto [p, ec] = FloatFromChars(w.data(), w.data() + w.size(), v);
        // NaN has to be caught here: it is neither below lo nor above hi, so the range check would
        // let it through.
        if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
            Fail(std::string("bad ") + what + " '" + std::string(w) + "' (a number)");
        if (v < lo || v > hi) Fail(std::string(what) + " " + std::string(w) + " out of range");
        return v;
    }
    void End() {
        if (!atEnd()) Fail("unexpected '" + std::string(words_[at_]) + "' after the event");
    }

private:
    const std::string& file_;
    int line_;
    std::vector<std::string_view> words_;
    size_t at_ = 0;
};

bool DownOrUp(LineReader& r, const char* what) {
    std::string_view w = r.Word(what);
    if (w == "down") return true;
    if (w == "up") return false;
    r.Fail("expected 'down' or 'up', got '" + std::string(w) + "'");
}

// Reads everything after the frame number, for example "key down space". The frame and line of the
// step are filled in by Parse afterwards. Each branch must take all the words of its event, since
// anything left over is an error.
InputScriptStep ParseEvent(LineReader& r) {
    InputScriptStep s;
    std::string_view verb = r.Word("an event");
    if (verb == "key") {
        s.kind = InputScriptStep::Kind::Key;
        s.down = DownOrUp(r, "'down' or 'up'");
        std::string_view name = r.Word("a key name");
        size_t i = 0;
        while (i < kKeyNames.size() && !SameName(name, kKeyNames[i])) ++i;
        if (i == kKeyNames.size())
            r.Fail("unknown key '" + std::string(name) + "' (keys: " + NameList(kKeyNames) + ")");
        // The place in the name table is the enum value.
        s.key = static_cast<Key>(i);
    } else if (verb == "pad") {
        std::string_view what = r.Word("'down', 'up', 'stick', 'connect' or 'disconnect'");
        if (what == "down" || what == "up") {
            s.kind = InputScriptStep::Kind::PadButton;
            s.down = what == "down";
            std::string_view name = r.Word("a gamepad button");
            size_t i = 0;
            while (i < kButtonNames.size() && !SameName(name, kButtonNames[i])) ++i;
            if (i == kButtonNames.size())
                r.Fail("unknown gamepad button '" + std::string(name) +
                       "' (buttons: " + NameList(kButtonNames) + ")");
            s.button = static_cast<PadButton>(i);
        } else if (what == "stick") {
            s.kind = InputScriptStep::Kind::Stick;
            s.stick.x = r.Float("stick x", -1, 1);
            s.stick.y = r.Float("stick y", -1, 1);
        } else if (what == "connect" || what == "disconnect") {
            s.kind = InputScriptStep::Kind::PadConnected;
            // down doubles as the connected flag for this kind of step.
            s.down = what == "connect";
        } else {
            r.Fail("unknown gamepad event '" + std::string(what) +
                   "' (down, up, stick, connect or disconnect)");
        }
    } else if (verb == "pointer") {
        s.kind = InputScriptStep::Kind::Pointer;
        std::string_view phase = r.Word("'press', 'move' or 'release'");
        if (phase == "press")
            s.pointer.phase = PointerPhase::Press;
        else if (phase == "move")
            s.pointer.phase = PointerPhase::Drag;
        else if (phase == "release")
            s.pointer.phase = PointerPhase::Release;
        else
            r.Fail("unknown pointer event '" + std::string(phase) + "' (press, move or release)");
        s.pointer.position.x = r.Float("pointer x", -1e6f, 1e6f);
        s.pointer.position.y = r.Float("pointer y", -1e6f, 1e6f);
        // Without an id the sample keeps pointer 0, the mouse or first finger.
        if (r.Accept("id")) s.pointer.pointerId = r.Int("pointer id", 0, kMaxPointerId);
    } else if (verb == "focus") {
        s.kind = InputScriptStep::Kind::Window;
        std::string_view w = r.Word("'lost' or 'gained'");
        if (w == "lost")
            s.window.kind = WindowEventKind::FocusLost;
        else if (w == "gained")
            s.window.kind = WindowEventKind::FocusGained;
        else
            r.Fail("expected 'lost' or 'gained', got '" + std::string(w) + "'");
    } else if (verb == "window") {
        s.kind = InputScriptStep::Kind::Window;
        std::string_view w = r.Word("'minimized', 'restored', 'resize' or 'quit'");
        if (w == "minimized") {
            s.window.kind = WindowEventKind::Minimized;
        } else if (w == "restored") {
            s.window.kind = WindowEventKind::Restored;
        } else if (w == "quit") {
            s.window.kind = WindowEventKind::Quit;
        } else if (w == "resize") {
            s.window.kind = WindowEventKind::Resized;
            s.window.width = r.Int("width", 1, 16384);
            s.window.height = r.Int("height", 1, 16384);
        } else {
            r.Fail("unknown window event '" + std::string(w) + "' (minimized, restored, resize or quit)");
        }
    } else if (verb == "wait") {
        // Two forms: "wait until scene Name is active" and "wait 30 frames". The scene name is a
        // single word, so it cannot contain blanks.
        if (r.Accept("until")) {
            s.kind = InputScriptStep::Kind::WaitScene;
            r.Expect("scene");
            s.scene = std::string(r.Word("a scene name"));
            r.Expect("is");
            r.Expect("active");
        } else {
            s.kind = InputScriptStep::Kind::WaitFrames;
            s.waitFrames = r.Int("frame count", 0, 100000000);
            std::string_view unit = r.Word("'frames'");
            if (unit != "frames" && unit != "frame")
                r.Fail("expected 'frames', got '" + std::string(unit) + "'");
        }
    } else {
        r.Fail("unknown event '" + std::string(verb) + "' (key, pad, pointer, focus, window or wait)");
    }
    r.End();
    return s;
}

}  // namespace

const char* KeyName(Key key) {
    const size_t i = static_cast<size_t>(key);
    // Key::Count and anything beyond it give "?", so a message can be built from any value.
    return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

// Frame numbers may repeat but not fall within a section. For the lines "10 key down space", "20
// wait 30 frames" and "5 key up space", the last is allowed because the wait reset the count; in
// play the wait ends at 20 + 30 = 50 and the key goes up at 55.
InputScript InputScript::Parse(std::string_view text, std::string name) {
    InputScript script;
    script.name_ = std::move(name);
    int lineNo = 0;
    int lastFrame = 0;
    size_t pos = 0;
    // The <= lets a last line without a newline, or an empty text, pass through the loop. After
    // the last line pos is one past the size, which ends it.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // A comment runs from # to the end of the line, so no word can contain that character.
        // Lines left blank are skipped but still counted, which keeps the numbers in messages
        // right.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        LineReader r(script.name_, lineNo, line);
        if (r.empty()) continue;
        const int frame = r.Int("frame number", 0, 100000000);
        if (frame < lastFrame)
            r.Fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) +
                   " (frames must not go back within a section)");
        InputScriptStep step = ParseEvent(r);
        step.frame = frame;
        step.line = lineNo;
        // A wait starts a new section: the frames after it count from where it ended.
        const bool wait =
            step.kind == InputScriptStep::Kind::WaitFrames || step.kind == InputScriptStep::Kind::WaitScene;
        lastFrame = wait ? 0 : frame;
        script.steps_.push_back(std::move(step));
    }
    return script;
}

InputScript InputScript::Load(const std::string& path, const std::vector<std::string>& roots) {
    const auto found = files::FindGiven(path, roots);
    if (!found) {
        // A path starting with / is reported alone; for others the message also lists the roots
        // that were searched.
        const bool full = !path.empty() && path.front() == '/';
        throw InputScriptError(path + ": cannot open the input script" +
                               (full ? std::string() : " (nor in " + files::DescribeRoots(roots) + ")"));
    }
    std::string text, error;
    if (!files::ReadFullPath(*found, text, &error))
        throw InputScriptError(path + ": cannot read the input script");
    // The path as given becomes the script's name, so parse errors start with it.
    return Parse(text, path);
}

InputScript InputScript::Load(const std::string& path) {
    return Load(path, files::Roots());
}

InputScriptPlayer::InputScriptPlayer(World& world, InputScript script)
    : world_(world), script_(std::move(script)) {}

// Call exactly once before each world frame, because frame_ goes up by one per call and decides
// what is due. Several steps can be played in one call, and the first that is not due yet stops
// the loop. The scripted input then takes effect in the input stage of the frame that follows.
void InputScriptPlayer::BeforeFrame() {
    const auto& steps = script_.steps();
    while (next_ < steps.size()) {
        const InputScriptStep& s = steps[next_];
        const int at = sectionStart_ + s.frame;
        if (at > frame_) break;
        switch (s.kind) {
            case InputScriptStep::Kind::WaitFrames:
                // Counted from the frame the wait was due. Nothing pauses here: the next step is
                // simply due later, or in this same call after a wait of 0 frames.
                sectionStart_ = at + s.waitFrames;
                break;
            case InputScriptStep::Kind::WaitScene:
                if (world_.activeScene().name != s.scene) {
                    // The frame still counts although the step is held, so frame_ keeps up with
                    // the world while next_ stays on the wait.
                    ++frame_;
                    return;  // held here; checked again before the next frame
                }
                // The section starts at the frame that first sees the scene, not at the one where
                // the wait began. If that is frame 40, a following step at 5 is due at 45 and one
                // at 0 is played in this call.
                sectionStart_ = frame_;
                break;
            case InputScriptStep::Kind::Key:
                Input::ScriptKey(s.key, s.down);
                break;
            case InputScriptStep::Kind::PadButton:
                Input::ScriptPadButton(s.button, s.down);
                break;
            case InputScriptStep::Kind::Pointer:
                Input::ScriptPointer(s.pointer);
                break;
            case InputScriptStep::Kind::Stick:
                Input::ScriptStick(s.stick);
                break;
            case InputScriptStep::Kind::PadConnected:
                Input::ScriptGamepadConnected(s.down);
                break;
            case InputScriptStep::Kind::Window:
                Input::ScriptWindowEvent(s.window);
                break;
        }
        ++next_;
    }
    ++frame_;
}

std::string InputScriptPlayer::waitingFor() const {
    if (done()) return "";
    const InputScriptStep& s = script_.steps()[next_];
    const std::string where = script_.name() + ":" + std::to_string(s.line) + ": ";
    // BeforeFrame has already moved frame_ on, so strictly less means the scene was checked at
    // least once and was not active. When the two are equal, the wait is due in the coming frame
    // and has not been looked at yet.
    if (s.kind == InputScriptStep::Kind::WaitScene && sectionStart_ + s.frame < frame_)
        return where + "waiting for scene " + s.scene + " (active: " + world_.activeScene().name + ")";
    return where + "due at frame " + std::to_string(sectionStart_ + s.frame);
}

// Returns the number of frames run. The script is copied into the player, so the caller's stays
// unchanged and can be run again. maxFrames limits the script and the settling frames together.
int RunInputScript(World& world, const InputScript& script, int settleFrames, int maxFrames) {
    InputScriptPlayer player(world, script);
    int run = 0;
    while (run < maxFrames && !player.done() && !world.quitRequested()) {
        player.BeforeFrame();
        world.Frame();
        ++run;
    }
    // Running out of frames with steps left is an error that names the step still waiting. A quit
    // is an accepted end, even with steps unplayed.
    if (!player.done() && !world.quitRequested())
        throw InputScriptError(player.waitingFor() + " after " + std::to_string(run) + " frames");
    // Gives the last input time to have its effect, within what is left of the limit: if the
    // script took 98 of 100 frames, a settleFrames of 5 runs two more and the result is 100.
    for (int i = 0; i < settleFrames && run < maxFrames && !world.quitRequested(); ++i, ++run) world.Frame();
    return run;
}

int RunInputScript(World& world, std::string_view scriptText, int settleFrames, int maxFrames) {
    return RunInputScript(world, InputScript::Parse(scriptText), settleFrames, maxFrames);
}

}  // namespace engine
