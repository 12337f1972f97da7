/*
 * Packs a run into bytes, reads those bytes back, and drives a world from them. While recording,
 * Recorder gathers a frame's input events and background results, and RecordingWriter appends them
 * behind a tag byte to a buffer that is checksummed and written in chunks. Parse reads the same
 * layout back into flat vectors, and frames point into those by index. Replayer feeds one frame's
 * slice before that frame runs and compares state hashes after it. Frame and Parse mirror each
 * other, as do WriteEvent and ReadEvent, so a change to one side needs the matching change on the
 * other.
 */
#include "platform/input/InputRecording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/World.h"

namespace engine {

namespace {

// The first four are bits of a frame's tag byte and can be combined, so a tag is at most 0x0F and
// cannot be mistaken for kEnd. An end record starts with kEnd where the next frame's tag would be.
constexpr uint8_t kHasEvents = 1, kNewDt = 2, kHasTakes = 4, kHasCheckpoint = 8, kEnd = 0xFF;
constexpr size_t kFlushAt = 64 * 1024;

// Table-driven CRC-32 that can be continued: the value is inverted on entry and again on exit, so
// passing the last result back in gives the same number as one call over the joined bytes. Flush
// relies on this to checksum chunk by chunk, while Parse does it in one call. Start with 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shift steps work out the effect of one byte value in advance, so the loop over
            // the data needs one lookup per byte.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Keeps a header value on one line. The header is split at newlines, so a raw newline in the
// settings text would end its line early and the rest would be read as an unknown key. The
// backslash is escaped too, otherwise a literal backslash followed by n would come back as a
// newline.
std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses Escape. Returns false for a backslash at the end or before a character other than
// backslash, n or r; out then holds the part decoded so far.
bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 'n')
            out += '\n';
        else if (s[i] == 'r')
            out += '\r';
        else
            return false;
    }
    return true;
}

// Seven bits per byte, lowest first, with the top bit set while more bytes follow. 300 becomes
// 0xAC 0x02: the low seven bits are 0x2C, plus 0x80, and then 300 >> 7 is 2. Zero still takes one
// byte.
void PutVarint(std::string& b, uint64_t v) {
    while (v >= 0x80) {
        b += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    b += static_cast<char>(v);
}
// Pointer positions that are whole pixels within this range are stored as varints.
constexpr uint8_t kWholePixels = 4;
// True when a trip through an integer gives back exactly the same float. Negative zero is refused
// because an integer would lose its sign, NaN fails the comparison with its own floor, and
// infinities fail the size limit of 1048576.
bool IsWholePixel(float f) {
    return f == std::floor(f) && std::fabs(f) < (1 << 20) && !(f == 0.0f && std::signbit(f));
}
// Interleaves negative and positive numbers so that small ones of either sign stay short as
// varints: 0, -1, 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
uint64_t ToZigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// The lowest bit carries the sign. For 3, the shift gives 1 and the mask is -1 (all bits set), so
// the result is 1 ^ -1 = -2.
int64_t FromZigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Lowest byte first, whatever the byte order of the machine; ByteReader::U64 puts it together the
// same way.
void PutU64(std::string& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b += static_cast<char>(v >> (8 * i));
}

// The layout number that ends a magic line ("duskhouse recording 2"), or 0.
int LayoutOf(std::string_view line) {
    // The number must fill the rest of the line after the last space: "recording 2" gives 2, while
    // "recording 2x" leaves a character unread and gives 0. Zero and negative numbers count as no
    // layout.
    const size_t space = line.rfind(' ');
    if (space == std::string_view::npos) return 0;
    int n = 0;
    auto [p, ec] = std::from_chars(line.data() + space + 1, line.data() + line.size(), n);
    return ec == std::errc() && p == line.data() + line.size() && n > 0 ? n : 0;
}

// Stores the bits themselves, lowest byte first, not a rounded text form, so a replay gets exactly
// the time step or stick value that was recorded.
void PutFloat(std::string& b, float f) {
    const uint32_t u = std::bit_cast<uint32_t>(f);
    char bytes[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
    b.append(bytes, 4);
}

// Reads the frames part; every failure names the byte it happened at.
class ByteReader {
public:
    // Keeps a view of the bytes and a reference to the name, so both must outlive the reader. The
    // position must not start past the end of the bytes, because Need subtracts it from the size
    // without checking.
    ByteReader(std::string_view bytes, size_t at, const std::string& name)
        : b_(bytes), at_(at), name_(name) {}
    size_t at() const { return at_; }
    bool atEnd() const { return at_ >= b_.size(); }
    [[noreturn]] void Fail(size_t at, const std::string& what) const {
        throw RecordingError(name_ + ": byte " + std::to_string(at) + ": " + what);
    }
    // Called before any byte is touched. The position moves on only after this check, so it stays
    // at or below the size and the unsigned subtraction cannot wrap.
    void Need(size_t n, const char* what) const {
        if (b_.size() - at_ < n) Fail(at_, std::string("cut off inside ") + what);
    }
    uint8_t Byte(const char* what) {
        Need(1, what);
        return static_cast<uint8_t>(b_[at_++]);
    }
    // Reads at most ten bytes (shifts 0 to 63). If the tenth still says more follow, the failure
    // is reported at the number's first byte, not where reading stopped.
    uint64_t Varint(const char* what) {
        const size_t start = at_;
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t c = Byte(what);
            v |= static_cast<uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        Fail(start, std::string("bad number in ") + what);
    }
    uint64_t U64(const char* what) {
        Need(8, what);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
        at_ += 8;
        return v;
    }
    float Float(const char* what) {
        Need(4, what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
        const size_t start = at_;
        at_ += 4;
        const float f = std::bit_cast<float>(u);
        // A NaN or infinity is refused here, so no caller needs its own check. The offset was
        // saved before moving on, so the message points at the float itself.
        if (!std::isfinite(f)) Fail(start, std::string("not a number in ") + what);
        return f;
    }
    std::string_view Bytes(size_t n, const char* what) {
        Need(n, what);
        std::string_view s = b_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    std::string_view b_;
    size_t at_;
    const std::string& name_;
};

// The first byte holds the kind in its low two bits and a small argument in the upper six: down or
// up, the pointer phase with its whole-pixel flag, or the kind of window event. What follows
// depends on both. Values outside their enum are refused before they are cast.
InputTapeEvent ReadEvent(ByteReader& r) {
    const size_t at = r.at();
    const uint8_t head = r.Byte("an input event");
    InputTapeEvent e;
    const uint8_t kind = head & 3, arg = head >> 2;
    e.kind = static_cast<InputTapeEvent::Kind>(kind);
    switch (e.kind) {
        case InputTapeEvent::Kind::Key: {
            if (arg > 1) r.Fail(at, "bad key event");
            e.down = arg == 1;
            const uint8_t key = r.Byte("a key event");
            if (key >= static_cast<uint8_t>(Key::Count)) r.Fail(at + 1, "unknown key " + std::to_string(key));
            e.key = static_cast<Key>(key);
            e.source = r.Byte("a key event");
            if (e.source >= 32) r.Fail(at + 2, "unknown key source " + std::to_string(e.source));
            break;
        }
        case InputTapeEvent::Kind::Pointer:
            // The argument's low two bits are the phase, where 3 has no meaning, and the next bit
            // is kWholePixels. Anything above 7 has bits set that WriteEvent does not use. A
            // whole-pixel drag has the argument 1 | 4 = 5.
            if ((arg & 3) > static_cast<uint8_t>(PointerPhase::Release) || arg > 7)
                r.Fail(at, "unknown pointer phase");
            e.pointer.phase = static_cast<PointerPhase>(arg & 3);
            e.pointer.pointerId = r.Byte("a pointer event");
            if (arg & kWholePixels) {
                e.pointer.position.x = static_cast<float>(FromZigzag(r.Varint("a pointer event")));
                e.pointer.position.y = static_cast<float>(FromZigzag(r.Varint("a pointer event")));
            } else {
                e.pointer.position.x = r.Float("a pointer event");
                e.pointer.position.y = r.Float("a pointer event");
            }
            break;
        case InputTapeEvent::Kind::Pad:
            if (arg > 1) r.Fail(at, "bad gamepad event");
            e.down = arg == 1;
            e.stick.x = r.Float("a gamepad event");
            e.stick.y = r.Float("a gamepad event");
            break;
        case InputTapeEvent::Kind::Window:
            if (arg > static_cast<uint8_t>(WindowEventKind::Restored)) r.Fail(at, "unknown window event");
            e.window.kind = static_cast<WindowEventKind>(arg);
            if (e.window.kind == WindowEventKind::Resized) {
                // Keeping the low 24 bits limits the size to 16777215, so the cast fits an int
                // whatever number the file holds.
                e.window.width = static_cast<int>(r.Varint("a window event") & 0xFFFFFF);
                e.window.height = static_cast<int>(r.Varint("a window event") & 0xFFFFFF);
            }
            break;
    }
    return e;
}

// Must write the fields in the order ReadEvent takes them. The bytes carry no field names or
// lengths, so a mismatch would shift everything that follows.
void WriteEvent(std::string& b, const InputTapeEvent& e) {
    const uint8_t kind = static_cast<uint8_t>(e.kind);
    switch (e.kind) {
        case InputTapeEvent::Kind::Key:
            // 4 is the argument 1 shifted past the two kind bits, which ReadEvent reads back as
            // down.
            b += static_cast<char>(kind | (e.down ? 4 : 0));
            b += static_cast<char>(e.key);
            b += static_cast<char>(e.source);
            break;
        case InputTapeEvent::Kind::Pointer: {
            // The mouse moves in whole pixels: those take two or three bytes, not eight.
            const bool whole = IsWholePixel(e.pointer.position.x) && IsWholePixel(e.pointer.position.y);
            b += static_cast<char>(
                kind | ((static_cast<uint8_t>(e.pointer.phase) | (whole ? kWholePixels : 0)) << 2));
            b += static_cast<char>(e.pointer.pointerId);
            if (whole) {
                PutVarint(b, ToZigzag(static_cast<int64_t>(e.pointer.position.x)));
                PutVarint(b, ToZigzag(static_cast<int64_t>(e.pointer.position.y)));
            } else {
                PutFloat(b, e.pointer.position.x);
                PutFloat(b, e.pointer.position.y);
            }
            break;
        }
        case InputTapeEvent::Kind::Pad:
            b += static_cast<char>(kind | (e.down ? 4 : 0));
            PutFloat(b, e.stick.x);
            PutFloat(b, e.stick.y);
            break;
        case InputTapeEvent::Kind::Window:
            b += static_cast<char>(kind | (static_cast<uint8_t>(e.window.kind) << 2));
            if (e.window.kind == WindowEventKind::Resized) {
                // A negative size is stored as 0; cast to unsigned it would turn into a huge
                // number.
                PutVarint(b, static_cast<uint64_t>(std::max(e.window.width, 0)));
                PutVarint(b, static_cast<uint64_t>(std::max(e.window.height, 0)));
            }
            break;
    }
}

}  // namespace

// --- reading ------------------------------------------------------------------------

Recording Recording::Load(const std::string& path, const std::string& expectedVersion,
                          const std::string& magic) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RecordingError(path + ": cannot open the recording");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw RecordingError(path + ": cannot read the recording");
    return Parse(bytes.str(), path, expectedVersion, magic);
}

Recording Recording::Parse(std::string_view bytes, const std::string& name,
                           const std::string& expectedVersion, const std::string& magic) {
    Recording rec;
    // The first line names the game and the layout's own number; earlier layouts are
    // read too (they lack what came later).
    const size_t firstEnd = bytes.find('\n');
    // Without any newline the first line counts as empty, so the input is refused as not being a
    // recording.
    const std::string_view first = bytes.substr(0, firstEnd == std::string_view::npos ? 0 : firstEnd);
    const int layout = LayoutOf(magic), fileLayout = LayoutOf(first);
    // The same name with a different number is the same game in another layout. With the magic
    // "recording 2", a file starting "recording 1" passes, "recording 3" gets its own message, and
    // "other 2" is refused. A magic without a number has layout 0 and accepts only an exact match.
    const bool sameName =
        layout > 0 && fileLayout > 0 &&
        first.substr(0, first.rfind(' ')) == std::string_view(magic).substr(0, magic.rfind(' '));
    if (sameName && fileLayout > layout)
        throw RecordingError(name + ":1: recorded in layout " + std::to_string(fileLayout) +
                             " of the recording format, this build reads layouts 1 to " +
                             std::to_string(layout));
    if (first != magic && !sameName)
        throw RecordingError(name + ":1: not a recording of this game (its first line is not \"" + magic +
                             "\"; or one of another layout)");
    rec.header.magic = std::string(first);
    // Layout 1 had no checkpoints, so their bit is left out of the known tags there and a file
    // that sets it is refused, not misread.
    const uint8_t knownTags =
        kHasEvents | kNewDt | kHasTakes | (sameName && fileLayout < 2 ? 0 : kHasCheckpoint);
    // Header: "key value" lines up to "frames".
    size_t at = first.size() + 1;
    int line = 1;
    bool sawVersion = false, sawFrames = false;
    while (at < bytes.size() && !sawFrames) {
        ++line;
        const size_t nl = bytes.find('\n', at);
        // A header line must end in a newline, "frames" included. Without one the loop stops and
        // the file is reported as cut off.
        if (nl == std::string_view::npos) break;
        const std::string_view text = bytes.substr(at, nl - at);
        at = nl + 1;
        const size_t space = text.find(' ');
        const std::string_view key = text.substr(0, space);
        const std::string_view raw = space == std::string_view::npos ? "" : text.substr(space + 1);
        std::string value;
        auto fail = [&](const std::string& what) {
            throw RecordingError(name + ":" + std::to_string(line) + ": " + what);
        };
        if (!Unescape(raw, value)) fail("bad escape in '" + std::string(key) + "'");
        if (key == "version") {
            if (value != expectedVersion)
                fail("recorded by version " + value + ", this is version " + expectedVersion);
            rec.header.version = value;
            sawVersion = true;
        } else if (key == "arg") {
            rec.header.args.push_back(value);
        } else if (key == "seed") {
            // The whole value must be digits that fit the seed's 64 bits. An empty value, a sign
            // or trailing text fails.
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), rec.header.seed);
            if (ec != std::errc() || p != value.data() + value.size()) fail("bad seed '" + value + "'");
        } else if (key == "scene") {
            rec.header.scene = value;
        } else if (key == "headless") {
            if (value != "0" && value != "1") fail("bad headless '" + value + "'");
            rec.header.headless = value == "1";
        } else if (key == "settings") {
            rec.header.hasSettings = true;
            rec.header.settings = value;
        } else if (key == "frames") {
            sawFrames = true;
        } else {
            fail("unknown header line '" + std::string(key) + "'");
        }
        // A recording from another build is refused at its version line, before a later header
        // line can cause a less telling error.
        if (!sawVersion && key != "version") fail("the version must come first");
    }
    if (!sawFrames) throw RecordingError(name + ":" + std::to_string(line) + ": cut off inside the header");

    // The header loop stopped just past the newline after "frames", which is where the binary part
    // begins.
    ByteReader r(bytes, at, name);
    // Negative means no frame time has been read yet. The value is kept between frames, since a
    // frame whose time step is unchanged stores none.
    float dt = -1;
    for (;;) {
        if (r.atEnd())
            r.Fail(r.at(), "cut off after frame " + std::to_string(rec.frames.size()) +
                               " (no end record: the recording run did not finish)");
        const size_t tagAt = r.at();
        const uint8_t tag = r.Byte("a frame");
        if (tag == kEnd) break;
        // Refused at once, because the length of an unknown part cannot be told and the next frame
        // could not be found.
        if (tag & ~knownTags) r.Fail(tagAt, "unknown frame record " + std::to_string(tag));
        RecordedFrame f;
        if (tag & kNewDt) {
            const size_t dtAt = r.at();
            dt = r.Float("a frame time");
            if (dt < 0 || dt > 10) r.Fail(dtAt, "frame time " + std::to_string(dt) + " s out of range");
        }
        if (dt < 0) r.Fail(tagAt, "first frame without a frame time");
        f.dt = dt;
        if (tag & kHasEvents) {
            const uint64_t n = r.Varint("an event count");
            if (n > 100000) r.Fail(tagAt, "too many events in one frame");
            // The index is taken before the events are appended, so the frame covers exactly those
            // read next. If 10 events are already stored and 3 follow, it gets first 10 and count
            // 3.
            f.firstEvent = static_cast<uint32_t>(rec.events.size());
            f.eventCount = static_cast<uint32_t>(n);
            for (uint64_t i = 0; i < n; ++i) rec.events.push_back(ReadEvent(r));
        }
        if (tag & kHasTakes) {
            const uint64_t n = r.Varint("a background count");
            if (n > 1000) r.Fail(tagAt, "too many background results in one frame");
            f.firstTake = static_cast<uint32_t>(rec.takes.size());
            f.takeCount = static_cast<uint32_t>(n);
            for (uint64_t i = 0; i < n; ++i) {
                const size_t jobAt = r.at();
                const uint8_t job = r.Byte("a background result");
                if (job >= static_cast<uint8_t>(BackgroundJob::Count))
                    r.Fail(jobAt, "unknown background job " + std::to_string(job));
                rec.takes.push_back(static_cast<BackgroundJob>(job));
            }
        }
        rec.frames.push_back(f);
        if (tag & kHasCheckpoint)
            rec.checkpoints.push_back({static_cast<uint32_t>(rec.frames.size()), r.U64("a checkpoint")});
    }
    const size_t countAt = r.at();
    const uint64_t count = r.Varint("the end record");
    if (count != rec.frames.size())
        r.Fail(countAt, "the end record counts " + std::to_string(count) + " frames, the recording has " +
                            std::to_string(rec.frames.size()));
    const uint64_t len = r.Varint("the end record");
    if (len > 4096) r.Fail(countAt, "digest too long");
    rec.digest = std::string(r.Bytes(len, "the end record"));
    const size_t crcAt = r.at();
    uint32_t stored = 0;
    const std::string_view crcBytes = r.Bytes(4, "the checksum");
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(static_cast<uint8_t>(crcBytes[i])) << (8 * i);
    if (!r.atEnd()) r.Fail(r.at(), "unexpected bytes after the end record");
    // The sum covers everything before its own four bytes, header included. It is checked last, so
    // damage that breaks the structure is reported at the byte where it shows.
    if (Crc32(0, bytes.data(), crcAt) != stored)
        r.Fail(crcAt, "checksum does not match: the recording is damaged");
    return rec;
}

// --- writing ------------------------------------------------------------------------

RecordingWriter::RecordingWriter(const std::string& path, const RecordingHeader& header) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw RecordingError(path + ": cannot write the recording: " + std::strerror(errno));
    buffer_.reserve(kFlushAt + 4096);
    // The version goes straight after the magic line because Parse refuses any other order. All of
    // this stays in the buffer until the first flush, so it is part of the checksum too.
    buffer_ += header.magic + "\n";
    buffer_ += "version " + Escape(header.version) + "\n";
    for (const auto& a : header.args) buffer_ += "arg " + Escape(a) + "\n";
    buffer_ += "seed " + std::to_string(header.seed) + "\n";
    buffer_ += "scene " + Escape(header.scene) + "\n";
    buffer_ += std::string("headless ") + (header.headless ? "1" : "0") + "\n";
    if (header.hasSettings) buffer_ += "settings " + Escape(header.settings) + "\n";
    buffer_ += "frames\n";
}

// Without a call to Finish, the frames so far are saved but no end record is, so Parse reports the
// file as cut off. After Finish the file is already closed and nothing happens here.
RecordingWriter::~RecordingWriter() {
    if (file_) {
        Flush();
        std::fclose(file_);
    }
}

// Stores only what the frame has, in the order Parse reads it: tag, time step, events, background
// results, checkpoint. A frame with no input and an unchanged time step takes one byte.
void RecordingWriter::Frame(float dt, const std::vector<InputTapeEvent>& events,
                            const std::vector<BackgroundJob>& takes, std::optional<uint64_t> checkpoint) {
    uint8_t tag = 0;
    if (!events.empty()) tag |= kHasEvents;
    // lastDt_ starts at -1, so the first frame stores its time step, as Parse demands. For steps
    // of 0.016, 0.016 and 0.033, the first and third are written.
    if (dt != lastDt_) tag |= kNewDt;
    if (!takes.empty()) tag |= kHasTakes;
    if (checkpoint) tag |= kHasCheckpoint;
    buffer_ += static_cast<char>(tag);
    if (tag & kNewDt) PutFloat(buffer_, dt);
    lastDt_ = dt;
    if (!events.empty()) {
        PutVarint(buffer_, events.size());
        for (const auto& e : events) WriteEvent(buffer_, e);
    }
    if (!takes.empty()) {
        PutVarint(buffer_, takes.size());
        for (BackgroundJob j : takes) buffer_ += static_cast<char>(j);
    }
    if (checkpoint) PutU64(buffer_, *checkpoint);
    ++frames_;
    if (buffer_.size() >= kFlushAt) Flush();
}

void RecordingWriter::Flush() {
    if (!file_ || buffer_.empty()) return;
    // The checksum carries on from the previous chunk, so it must take in the chunks in file order
    // and before the buffer is cleared.
    crc_ = Crc32(crc_, buffer_.data(), buffer_.size());
    // The first failure is kept, and later ones do not overwrite it. Recording goes on, and Finish
    // reports the failure in the end.
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() && error_.empty())
        error_ = path_ + ": cannot write the recording: " + std::strerror(errno);
    written_ += buffer_.size();
    buffer_.clear();
}

bool RecordingWriter::Finish(const std::string& digest) {
    // A second call writes nothing and repeats the first result.
    if (!file_) return error_.empty();
    buffer_ += static_cast<char>(kEnd);
    PutVarint(buffer_, frames_);
    PutVarint(buffer_, digest.size());
    buffer_ += digest;
    Flush();
    // Read after the flush, when crc_ covers the end record as well. The four bytes are then
    // written directly, because another Flush would add them to the sum.
    char crc[4] = {static_cast<char>(crc_), static_cast<char>(crc_ >> 8), static_cast<char>(crc_ >> 16),
                   static_cast<char>(crc_ >> 24)};
    buffer_.append(crc, 4);
    if (std::fwrite(buffer_.data(), 1, 4, file_) != 4 && error_.empty())
        error_ = path_ + ": cannot write the recording: " + std::strerror(errno);
    written_ += 4;
    buffer_.clear();
    // Closing can still write out data held by the C library, so a full disk may first show up
    // here.
    if (std::fclose(file_) != 0 && error_.empty())
        error_ = path_ + ": cannot write the recording: " + std::strerror(errno);
    file_ = nullptr;
    return error_.empty();
}

// --- recording and replaying a world --------------------------------------------------

Recorder::Recorder(World& world, const std::string& path, const RecordingHeader& header,
                   StateHashFn stateHash)
    : world_(world), writer_(path, header), stateHash_(std::move(stateHash)) {
    // The tape gets the address of this vector. The writer was built before this point, so if the
    // file cannot be opened the constructor throws before any capture is switched on.
    events_.reserve(64);
    InputTape::Capture(&events_);
    world_.background().SetCapture(true);
}

Recorder::~Recorder() {
    // Takes the pointer back before events_ is destroyed.
    InputTape::Capture(nullptr);
    world_.background().SetCapture(false);
}

// Call once after each world frame. It writes what was captured since the last call, then empties
// both lists so that nothing is stored twice.
void Recorder::AfterFrame() {
    std::optional<uint64_t> checkpoint;
    // The frame being written is not counted yet, hence the + 1: with 59 frames written, this is
    // the 60th and gets a checkpoint.
    if (stateHash_ && (writer_.frames() + 1) % kCheckpointEvery == 0) checkpoint = stateHash_();
    writer_.Frame(world_.time().unscaledDeltaTime, events_, world_.background().taken(), checkpoint);
    events_.clear();
    world_.background().ClearTaken();
}

// The recording is held by reference and must outlive the replayer. The world's background work is
// switched to handing over results as the recording allows.
Replayer::Replayer(World& world, const Recording& recording, StateHashFn stateHash)
    : world_(world), recording_(recording), stateHash_(std::move(stateHash)) {
    InputTape::SetReplaying(true);
    world_.background().SetMode(BackgroundMode::Replayed);
}

Replayer::~Replayer() {
    InputTape::SetReplaying(false);
}

float Replayer::BeforeFrame() {
    // A recorded time step can also be 0, so callers need done() to tell the end from a frame.
    if (done()) return 0;
    // next_ moves on before the frame runs, so in AfterFrame it is the number of frames played,
    // counted from 1 like the checkpoints.
    const RecordedFrame& f = recording_.frames[next_++];
    for (uint32_t i = 0; i < f.eventCount; ++i) InputTape::Feed(recording_.events[f.firstEvent + i]);
    for (uint32_t i = 0; i < f.takeCount; ++i) world_.background().Allow(recording_.takes[f.firstTake + i]);
    return f.dt;
}

void Replayer::AfterFrame() {
    const auto& checkpoints = recording_.checkpoints;
    // Checkpoints are met strictly in order by an exact frame number. If the call is left out
    // after a frame that has one, next_ passes it and no later checkpoint is compared.
    if (nextCheckpoint_ >= checkpoints.size() || checkpoints[nextCheckpoint_].frame != next_) return;
    const Checkpoint& c = checkpoints[nextCheckpoint_++];
    // Once the run has parted, later hashes say nothing new, so the first difference is kept. With
    // checkpoints at 60, 120 and 180 and a mismatch at 120, one has matched and the parting stays
    // at 120.
    if (!stateHash_ || parted_) return;
    const uint64_t hash = stateHash_();
    if (hash == c.hash)
        ++matched_;
    else
        parted_ = Parting{c.frame, c.hash, hash};
}

int Replayer::unusedTakes() const {
    return world_.background().unusedAllowances();
}

}  // namespace engine
