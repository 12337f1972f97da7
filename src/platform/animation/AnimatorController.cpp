/*
 * Builds an AnimatorController from a JSON document and hands out shared instances by name. Load
 * finds the file, returns the cached controller if one is still in use, and otherwise reads the
 * text and passes it to Parse. The sections are read in a fixed order (parameters, clips, states,
 * any-state transitions) because later ones turn names into indices of earlier ones. The first
 * mistake found throws a ParseError, which Parse turns into a message and a null result, so a
 * half-filled controller never gets out. A resolver registered at start-up lets asset lookups
 * reach Load as well.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/files/Files.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Carries the place of a mistake as a path into the document, such as
// clips.walk.tracks[0].keys[2].t, apart from the complaint itself. It does not derive from
// std::exception, so Parse needs its own catch clause for it.
struct ParseError {
    std::string where;
    std::string what;
};

// Being noreturn lets callers use a value right after checking it, and lets ChannelOf end in a
// call to this without returning anything.
[[noreturn]] void Fail(const std::string& where, std::string what) {
    throw ParseError{where, std::move(what)};
}

// Rejects members the format does not know: a typo must not pass silently.
void CheckMembers(const json& j, const std::string& where, std::initializer_list<std::string_view> allowed) {
    // This has to come first: it.key() is valid only when iterating an object, and callers go on
    // to look up members by name.
    if (!j.is_object()) Fail(where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(where, "unknown member '" + it.key() + "'");
}

// An optional member that is absent gives an empty string, so callers cannot tell it from one
// written as "". A member that is present with another type fails even when it is optional.
std::string StringOf(const json& j, const char* key, const std::string& where, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) Fail(where, std::string("missing '") + key + "'");
        return {};
    }
    if (!it->is_string()) Fail(where + "." + key, "expected a string");
    return it->get<std::string>();
}

float FloatOf(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    float v = j.get<float>();
    // Checked after narrowing to float: 1e300 is a valid JSON number but becomes infinity as a
    // float, and is refused here.
    if (!std::isfinite(v)) Fail(where, "expected a finite number");
    return v;
}

// Fills the controller in place, so FindParameter, FindState and ClipIndex see everything added so
// far. It expects a fresh controller and is used for one document.
struct Parser {
    AnimatorController& c;

    void Parameters(const json& j) {
        if (!j.is_array()) Fail("parameters", "expected an array");
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string where = "parameters[" + std::to_string(i) + "]";
            const json& p = j[i];
            CheckMembers(p, where, {"name", "type", "default"});
            AnimatorParameter out;
            out.name = StringOf(p, "name", where);
            // The new parameter is not in the list yet, so a match can only be an earlier one.
            // Lookups take the first match, so a second parameter of the same name could never be
            // reached.
            if (c.FindParameter(out.name) >= 0) Fail(where, "parameter '" + out.name + "' defined twice");
            const std::string type = StringOf(p, "type", where);
            if (type == "int")
                out.type = AnimatorParameterType::Int;
            else if (type == "bool")
                out.type = AnimatorParameterType::Bool;
            else if (type == "trigger")
                out.type = AnimatorParameterType::Trigger;
            else
                Fail(where + ".type", "unknown parameter type '" + type + "' (int, bool or trigger)");
            // An int default must be written as an integer, so 1.0 is refused. Bools and triggers
            // take true or false, stored as 1 or 0. Without a default the field keeps its initial
            // value.
            if (auto d = p.find("default"); d != p.end()) {
                if (out.type == AnimatorParameterType::Int && d->is_number_integer())
                    out.defaultValue = d->get<int32_t>();
                else if (out.type != AnimatorParameterType::Int && d->is_boolean())
                    out.defaultValue = d->get<bool>() ? 1 : 0;
                else
                    Fail(where + ".default", "does not match the parameter's type");
            }
            // Conditions store the position in this list, so entries must not be reordered or
            // removed once states have been parsed.
            c.parameters.push_back(std::move(out));
        }
    }

    // Reads one value in the form that t.value calls for. The track's value kind, channel and
    // field must already be set, and k must be an element of t.keys, with the first key read
    // first, since that one fixes the number of components for the rest.
    void Key(const json& jk, const std::string& where, AnimationTrack& t, TrackKey& k) {
        const json& v = jk;
        switch (t.value) {
            case TrackValue::Float:
                k.v[0] = FloatOf(v, where);
                return;
            case TrackValue::Int:
                if (!v.is_number_integer()) Fail(where, "expected an integer");
                // Integers share the float slot with the other kinds; a float holds whole numbers
                // exactly up to 16,777,216 in magnitude.
                k.v[0] = static_cast<float>(v.get<int32_t>());
                return;
            case TrackValue::Bool:
                if (!v.is_boolean()) Fail(where, "expected true or false");
                k.v[0] = v.get<bool>() ? 1.0f : 0.0f;
                return;
            case TrackValue::Asset: {
                if (!v.is_string()) Fail(where, "expected an asset name");
                k.assetName = v.get<std::string>();
                bool known = false;
                // Assets are resolved while parsing, so a wrong name fails the whole controller
                // instead of showing up during play. The known flag tells a kind without a loader
                // from a name the loader could not resolve.
                k.asset = ResolveAsset(t.field->type->assetKind, k.assetName, &known);
                if (!known)
                    Fail(where, "no loader for asset kind '" + std::string(t.field->type->assetKind) + "'");
                if (!k.asset)
                    Fail(where,
                         "unknown " + std::string(t.field->type->assetKind) + " '" + k.assetName + "'");
                return;
            }
            case TrackValue::Color:
            case TrackValue::Vector2:
            case TrackValue::Vector3: {
                // A track on a single channel gives a plain number per key, kept in slot 0
                // whichever channel it drives.
                if (t.channel >= 0) {
                    k.v[0] = FloatOf(v, where);
                    return;
                }
                // Colours take 3 or 4 numbers, a Vector2 exactly 2, and a Vector3 either 2 or 3.
                const size_t maxN =
                    t.value == TrackValue::Color ? 4 : (t.value == TrackValue::Vector2 ? 2 : 3);
                // Transform vectors may give x and y only; z then stays as it is.
                const size_t minN = t.value == TrackValue::Color ? 3 : 2;
                if (!v.is_array() || v.size() < minN || v.size() > maxN)
                    Fail(where, "expected an array of " + std::to_string(minN) + " to " +
                                    std::to_string(maxN) + " numbers");
                for (size_t i = 0; i < v.size(); ++i) k.v[i] = FloatOf(v[i], where);
                // A colour without alpha is opaque: [1, 0, 0] is stored as 1, 0, 0, 1. Colours
                // therefore always count as 4 components, and keys with and without alpha may be
                // mixed in one track.
                if (t.value == TrackValue::Color && v.size() == 3) k.v[3] = 1.0f;
                const int n = t.value == TrackValue::Color ? 4 : static_cast<int>(v.size());
                // Recognises the first key by its address, which works because the key list has
                // its full size before any key is read. For a Vector3 track, a first key of [1, 2]
                // sets components to 2, and a later [1, 2, 3] is refused.
                if (&k == &t.keys.front())
                    t.components = n;
                else if (n != t.components)
                    Fail(where, "every key must give the same number of values");
                return;
            }
        }
    }

    // Gives the position of the channel within the value: "b" of a colour is 2, "y" of a vector is
    // 1. A Vector2 only searches x and y, so "z" is refused there.
    static int ChannelOf(const std::string& ch, TrackValue value, const std::string& where) {
        static const char* const kColour[] = {"r", "g", "b", "a"};
        static const char* const kVector[] = {"x", "y", "z"};
        if (value == TrackValue::Color) {
            for (int i = 0; i < 4; ++i)
                if (ch == kColour[i]) return i;
        } else {
            const int n = value == TrackValue::Vector2 ? 2 : 3;
            for (int i = 0; i < n; ++i)
                if (ch == kVector[i]) return i;
        }
        Fail(where, "unknown channel '" + ch + "'");
    }

    // Settles the target first, then the value kind, channel and interpolation, and reads the keys
    // last because Key depends on the value kind and channel.
    AnimationTrack Track(const json& j, const std::string& where) {
        CheckMembers(j, where,
                     {"path", "property", "component", "field", "channel", "keys", "frames", "frameRate",
                      "interpolation"});
        AnimationTrack t;
        t.path = StringOf(j, "path", where, false);
        const std::string property = StringOf(j, "property", where, false);
        const bool hasComponent = j.contains("component") || j.contains("field");
        // Both sides are equal when neither form is given and also when both are, so one test
        // refuses the two cases. Giving just one of 'component' and 'field' passes here and fails
        // below, where both are required.
        if (property.empty() == !hasComponent)
            Fail(where,
                 "give either 'property' (position, scale, rotation, active) or 'component' and 'field'");
        if (!property.empty()) {
            if (property == "position")
                t.target = TrackTarget::Position, t.value = TrackValue::Vector3;
            else if (property == "scale")
                t.target = TrackTarget::Scale, t.value = TrackValue::Vector3;
            else if (property == "rotation")
                t.target = TrackTarget::Rotation, t.value = TrackValue::Float;
            else if (property == "active")
                t.target = TrackTarget::Active, t.value = TrackValue::Bool;
            else
                Fail(where + ".property", "unknown property '" + property + "'");
        } else {
            const std::string comp = StringOf(j, "component", where);
            const std::string field = StringOf(j, "field", where);
            // The type is looked up during parsing, so a component type must be in the registry
            // before a controller that animates it is loaded.
            t.componentType = TypeRegistry::Get().Find(comp);
            if (!t.componentType) Fail(where + ".component", "unknown component type '" + comp + "'");
            t.field = t.componentType->FindField(field);
            if (!t.field) Fail(where + ".field", comp + " has no field '" + field + "'");
            switch (t.field->type->kind) {
                case FieldKind::Float:
                    t.value = TrackValue::Float;
                    break;
                case FieldKind::Int:
                // Enum fields are keyed by their integer value, not by the enumerator's name.
                case FieldKind::Enum:
                    t.value = TrackValue::Int;
                    break;
                case FieldKind::Bool:
                    t.value = TrackValue::Bool;
                    break;
                case FieldKind::Color:
                    t.value = TrackValue::Color;
                    break;
                case FieldKind::Vector2:
                    t.value = TrackValue::Vector2;
                    break;
                case FieldKind::Vector3:
                    t.value = TrackValue::Vector3;
                    break;
                case FieldKind::Asset:
                    t.value = TrackValue::Asset;
                    break;
                default:
                    Fail(where + ".field", comp + "." + field + " cannot be animated");
            }
        }
        t.target = property.empty() ? TrackTarget::Field : t.target;
        // The full width of the value kind, to begin with. A channel cuts it to 1 below, and Key
        // may lower a Vector3 to 2 when its keys leave out z.
        t.components = t.value == TrackValue::Color     ? 4
                       : t.value == TrackValue::Vector2 ? 2
                       : t.value == TrackValue::Vector3 ? 3
                                                        : 1;
        if (j.contains("channel")) {
            if (t.value != TrackValue::Color && t.value != TrackValue::Vector2 &&
                t.value != TrackValue::Vector3)
                Fail(where + ".channel", "only colours and vectors have channels");
            t.channel = ChannelOf(StringOf(j, "channel", where), t.value, where + ".channel");
            t.components = 1;
        }
        const std::string interp = StringOf(j, "interpolation", where, false);
        if (interp == "step")
            t.stepped = true;
        else if (!interp.empty() && interp != "linear")
            Fail(where + ".interpolation", "expected 'linear' or 'step'");
        // These kinds have no values in between, so they step even when the document says linear.
        if (t.value == TrackValue::Int || t.value == TrackValue::Bool || t.value == TrackValue::Asset)
            t.stepped = true;

        const bool hasKeys = j.contains("keys"), hasFrames = j.contains("frames");
        // As with the target, equality covers both mistakes: neither list given, or both.
        if (hasKeys == hasFrames) Fail(where, "give either 'keys' or 'frames'");
        if (hasFrames) {
            // Shorthand for sprite flip-books: one value per frame at a fixed rate.
            const json& frames = j["frames"];
            if (!frames.is_array() || frames.empty()) Fail(where + ".frames", "expected a non-empty array");
            auto rate = j.find("frameRate");
            if (rate == j.end()) Fail(where, "'frames' needs 'frameRate'");
            const float fps = FloatOf(*rate, where + ".frameRate");
            // Frame times and the clip's extent are divided by this rate, so zero must not get
            // through.
            if (fps <= 0) Fail(where + ".frameRate", "must be above 0");
            t.stepped = true;
            t.keys.resize(frames.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                // Frame i starts at i / fps: at 12 frames per second, frame 3 starts at 0.25 s.
                t.keys[i].time = static_cast<float>(i) / fps;
                Key(frames[i], where + ".frames[" + std::to_string(i) + "]", t, t.keys[i]);
            }
        } else {
            if (j.contains("frameRate")) Fail(where, "'frameRate' goes with 'frames'");
            const json& keys = j["keys"];
            if (!keys.is_array() || keys.empty()) Fail(where + ".keys", "expected a non-empty array");
            // Sized before the loop so that no key moves while Key compares addresses with the
            // first one.
            t.keys.resize(keys.size());
            for (size_t i = 0; i < keys.size(); ++i) {
                const std::string kw = where + ".keys[" + std::to_string(i) + "]";
                CheckMembers(keys[i], kw, {"t", "value"});
                // Both members must be known to exist before they are read: on a const JSON
                // object, operator[] with a missing key is undefined behaviour and does not throw.
                if (!keys[i].contains("t") || !keys[i].contains("value"))
                    Fail(kw, "a key needs 't' and 'value'");
                t.keys[i].time = FloatOf(keys[i]["t"], kw + ".t");
                if (t.keys[i].time < 0) Fail(kw + ".t", "must not be negative");
                // Equal times are accepted; only a step back in time is refused. The frames form
                // needs no such test, as its times are computed in rising order.
                if (i > 0 && t.keys[i].time < t.keys[i - 1].time)
                    Fail(kw + ".t", "keys must be in time order");
                Key(keys[i]["value"], kw + ".value", t, t.keys[i]);
            }
        }
        return t;
    }

    // Times are in seconds from the clip's start. Only the lower bound is checked here; Clips
    // checks the upper one once the clip's length is known.
    AnimationEvent Event(const json& j, const std::string& where) {
        CheckMembers(j, where, {"t", "op", "arg"});
        AnimationEvent e;
        if (!j.contains("t")) Fail(where, "missing 't'");
        e.time = FloatOf(j["t"], where + ".t");
        if (e.time < 0) Fail(where + ".t", "must not be negative");
        e.op = StringOf(j, "op", where);
        if (auto a = j.find("arg"); a != j.end()) {
            // One constant serves every argument kind an operation may take.
            if (a->is_boolean()) {
                // The argument is stored in every form it converts to, while argGiven records how
                // it was written: true also becomes 1 and 1.0.
                e.argGiven = CallArgKind::Bool;
                e.arg.b = a->get<bool>();
                e.arg.i = e.arg.b ? 1 : 0;
                e.arg.f = static_cast<float>(e.arg.i);
            } else if (a->is_number()) {
                e.argGiven = CallArgKind::Float;
                e.arg.f = FloatOf(*a, where + ".arg");
                // Whole numbers are read straight from the JSON and not through the float, so
                // 16777217 stays exact in i although f rounds it. A value of 2.5 gives i = 2 and b
                // = true.
                e.arg.i = a->is_number_integer() ? a->get<int>() : static_cast<int>(e.arg.f);
                e.arg.b = e.arg.f != 0;
            } else if (a->is_string()) {
                e.argGiven = CallArgKind::String;
                // Text fills only s; the bool and number forms keep their initial values.
                e.arg.s = a->get<std::string>();
            } else {
                Fail(where + ".arg", "expected a bool, a number or a string");
            }
            e.arg.kind = e.argGiven;
        }
        return e;
    }

    // The JSON library keeps object members sorted by key, so clip indices follow the order of the
    // names and not their order in the file.
    void Clips(const json& j) {
        if (!j.is_object()) Fail("clips", "expected an object of clips by name");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string where = "clips." + it.key();
            const json& cj = it.value();
            CheckMembers(cj, where, {"length", "loop", "tracks", "events"});
            AnimationClip clip;
            clip.name = it.key();
            if (auto l = cj.find("loop"); l != cj.end()) {
                if (!l->is_boolean()) Fail(where + ".loop", "expected true or false");
                clip.loop = l->get<bool>();
            }
            // Collects the latest moment that a track or event reaches, which becomes the length
            // when the clip gives none.
            float extent = 0;
            if (auto tr = cj.find("tracks"); tr != cj.end()) {
                if (!tr->is_array()) Fail(where + ".tracks", "expected an array");
                for (size_t i = 0; i < tr->size(); ++i) {
                    auto track = Track((*tr)[i], where + ".tracks[" + std::to_string(i) + "]");
                    // Track refuses an empty key list, so there is a last key to read.
                    float end = track.keys.back().time;
                    // A flip-book shows its last frame for a whole frame.
                    if ((*tr)[i].contains("frames") && track.keys.size() > 0)
                        end = static_cast<float>(track.keys.size()) / (*tr)[i]["frameRate"].get<float>();
                    extent = std::max(extent, end);
                    clip.tracks.push_back(std::move(track));
                }
            }
            if (auto ev = cj.find("events"); ev != cj.end()) {
                if (!ev->is_array()) Fail(where + ".events", "expected an array");
                for (size_t i = 0; i < ev->size(); ++i) {
                    clip.events.push_back(Event((*ev)[i], where + ".events[" + std::to_string(i) + "]"));
                    extent = std::max(extent, clip.events.back().time);
                }
                // Stable, so events at the same time keep the order they have in the file.
                std::stable_sort(
                    clip.events.begin(), clip.events.end(),
                    [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            }
            clip.length = extent;
            // An explicit length may cut tracks short but not events: with a length of 1, keys up
            // to 2 s are accepted, while an event at 1.5 s fails the clip.
            if (auto l = cj.find("length"); l != cj.end()) {
                clip.length = FloatOf(*l, where + ".length");
                if (clip.length < 0) Fail(where + ".length", "must not be negative");
                for (auto& e : clip.events)
                    if (e.time > clip.length)
                        Fail(where + ".events", "event '" + e.op + "' lies after the clip's end");
            }
            // Numbers the tracks of all clips in one run: if the first clip has 3 tracks and the
            // second has 2, they start at 0 and 3 and trackCount ends at 5. The offset must be
            // taken before the count grows.
            clip.firstBinding = c.trackCount;
            c.trackCount += clip.tracks.size();
            c.clips.push_back(std::move(clip));
        }
    }

    int ClipIndex(const std::string& name) const {
        for (size_t i = 0; i < c.clips.size(); ++i)
            if (c.clips[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // The parameter's type decides which members are allowed. An int needs a comparison and an
    // integer value. A bool needs the text "true" or "false" as its mode, not a JSON boolean, and
    // takes no value. A trigger may leave the mode out.
    AnimatorCondition Condition(const json& j, const std::string& where) {
        CheckMembers(j, where, {"param", "mode", "value"});
        AnimatorCondition cond;
        const std::string param = StringOf(j, "param", where);
        cond.parameter = c.FindParameter(param);
        if (cond.parameter < 0) Fail(where + ".param", "unknown parameter '" + param + "'");
        const auto type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        const std::string mode = StringOf(j, "mode", where, false);
        if (type == AnimatorParameterType::Int) {
            if (mode == "equals")
                cond.mode = AnimatorConditionMode::Equals;
            else if (mode == "notEquals")
                cond.mode = AnimatorConditionMode::NotEquals;
            else if (mode == "greater")
                cond.mode = AnimatorConditionMode::Greater;
            else if (mode == "less")
                cond.mode = AnimatorConditionMode::Less;
            else
                Fail(where + ".mode", "an int condition is equals, notEquals, greater or less");
            auto v = j.find("value");
            if (v == j.end() || !v->is_number_integer()) Fail(where + ".value", "expected an integer");
            cond.value = v->get<int32_t>();
        } else {
            if (j.contains("value")) Fail(where + ".value", "only int conditions take a value");
            if (type == AnimatorParameterType::Bool) {
                if (mode == "true")
                    cond.mode = AnimatorConditionMode::True;
                else if (mode == "false")
                    cond.mode = AnimatorConditionMode::False;
                else
                    Fail(where + ".mode", "a bool condition is true or false");
            } else {
                if (!mode.empty() && mode != "set") Fail(where + ".mode", "a trigger condition is set");
                cond.mode = AnimatorConditionMode::TriggerSet;
            }
        }
        return cond;
    }

    // Stores the target as an index into the states, so all states must have been added before the
    // first transition is read.
    AnimatorTransition Transition(const json& j, const std::string& where) {
        CheckMembers(j, where, {"to", "conditions", "exitTime", "canTransitionToSelf"});
        AnimatorTransition t;
        const std::string to = StringOf(j, "to", where);
        t.to = c.FindState(to);
        if (t.to < 0) Fail(where + ".to", "unknown state '" + to + "'");
        if (auto cs = j.find("conditions"); cs != j.end()) {
            if (!cs->is_array()) Fail(where + ".conditions", "expected an array");
            for (size_t i = 0; i < cs->size(); ++i)
                t.conditions.push_back(Condition((*cs)[i], where + ".conditions[" + std::to_string(i) + "]"));
        }
        if (auto e = j.find("exitTime"); e != j.end()) {
            // Kept apart from the number so that an exit time of 0 still counts as given.
            t.hasExitTime = true;
            t.exitTime = FloatOf(*e, where + ".exitTime");
        }
        if (auto s = j.find("canTransitionToSelf"); s != j.end()) {
            if (!s->is_boolean()) Fail(where + ".canTransitionToSelf", "expected true or false");
            t.canTransitionToSelf = s->get<bool>();
        }
        // Without either it would be taken every frame.
        if (t.conditions.empty() && !t.hasExitTime)
            Fail(where, "a transition needs conditions or an exit time");
        return t;
    }

    // Works in two passes over the same array: the first adds the states without their
    // transitions, the second fills the transitions in.
    void States(const json& j) {
        if (!j.is_array() || j.empty()) Fail("states", "expected a non-empty array");
        // Names first, so transitions may point forward.
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string where = "states[" + std::to_string(i) + "]";
            CheckMembers(j[i], where, {"name", "clip", "speed", "syncGroup", "transitions"});
            AnimatorState s;
            s.name = StringOf(j[i], "name", where);
            if (c.FindState(s.name) >= 0) Fail(where, "state '" + s.name + "' defined twice");
            const std::string clip = StringOf(j[i], "clip", where, false);
            if (!clip.empty()) {
                // A state may go without a clip, in which case this index keeps its initial value;
                // a clip that is named but unknown is an error.
                s.clip = ClipIndex(clip);
                if (s.clip < 0) Fail(where + ".clip", "unknown clip '" + clip + "'");
            }
            if (auto sp = j[i].find("speed"); sp != j[i].end()) s.speed = FloatOf(*sp, where + ".speed");
            s.syncGroup = StringOf(j[i], "syncGroup", where, false);
            c.states.push_back(std::move(s));
        }
        // The first pass added exactly one state per entry to an empty list, so entry i of the
        // array is state i of the controller.
        for (size_t i = 0; i < j.size(); ++i) {
            auto tr = j[i].find("transitions");
            if (tr == j[i].end()) continue;
            const std::string where = "states[" + std::to_string(i) + "].transitions";
            if (!tr->is_array()) Fail(where, "expected an array");
            for (size_t k = 0; k < tr->size(); ++k)
                c.states[i].transitions.push_back(
                    Transition((*tr)[k], where + "[" + std::to_string(k) + "]"));
        }
    }

    void Document(const json& j) {
        CheckMembers(j, "controller", {"parameters", "clips", "states", "anyState", "defaultState"});
        if (auto p = j.find("parameters"); p != j.end()) Parameters(*p);
        if (auto cl = j.find("clips"); cl != j.end()) Clips(*cl);
        if (!j.contains("states")) Fail("controller", "missing 'states'");
        States(j["states"]);
        // Has to follow States, because these transitions look up their targets and parameters in
        // the same way as those of a state.
        if (auto a = j.find("anyState"); a != j.end()) {
            if (!a->is_array()) Fail("anyState", "expected an array");
            for (size_t i = 0; i < a->size(); ++i)
                c.anyState.push_back(Transition((*a)[i], "anyState[" + std::to_string(i) + "]"));
        }
        const std::string def = StringOf(j, "defaultState", "controller", false);
        // When no default is named, the controller keeps the initial value of defaultState.
        if (!def.empty()) {
            c.defaultState = c.FindState(def);
            if (c.defaultState < 0) Fail("defaultState", "unknown state '" + def + "'");
        }
    }
};

// Holds weak references, so the cache itself never keeps a controller alive. Keys are the full
// paths of the files found, not asset names. The mutex guards the map and must be held for every
// access.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<AnimatorController>, std::less<>> byPath;
};
// Built on first use, so it is ready even if a controller is loaded while other globals are still
// being initialised.
Cache& TheCache() {
    static Cache c;
    return c;
}

// Initialising this constant is what performs the registration; its value carries no information.
// The shared_ptr<void> still destroys the controller correctly, as it keeps the original deleter.
const bool gResolverRegistered = [] {
    RegisterAssetResolver(
        AnimatorController::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<void> { return AnimatorController::Load(name); });
    return true;
}();

}  // namespace

// Compares names one by one, case-sensitively, and gives -1 when none matches. The parser relies
// on -1 both to detect duplicates and to report unknown names.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Works on text alone, without touching files or the cache. On failure it returns null and, if
// error is not null, describes the problem with origin in front; on success error is left as it
// was.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              const std::string& origin, std::string* error) {
    auto out = std::make_shared<AnimatorController>();
    out->name = origin;
    try {
        json j = json::parse(text.begin(), text.end());
        Parser{*out}.Document(j);
    } catch (const ParseError& e) {
        if (error) *error = origin + ": " + e.where + ": " + e.what;
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = origin + ": " + e.what();
        return nullptr;
    }
    return out;
}

// Returns null after logging when the file is missing, cannot be read or does not parse. Failures
// are not cached, so the next call tries again.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& name) {
    const std::string logical = "animators/" + name + ".json";
    const auto found = files::Find(logical);
    if (!found) {
        Log::Error("animator '" + name + "': no file " + logical + " in " +
                   files::DescribeRoots(files::Roots()));
        return nullptr;
    }
    const std::string& path = *found;
    auto& cache = TheCache();
    {
        // The lock covers just the lookup. Parsing may resolve further assets and come back into
        // Load through the resolver, which would deadlock on this non-recursive mutex if it were
        // still held.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byPath.find(path); it != cache.byPath.end())
            if (auto alive = it->second.lock()) return alive;
    }
    std::string text, error;
    if (!files::ReadFullPath(path, text, &error)) {
        Log::Error("animator '" + name + "': " + error);
        return nullptr;
    }
    // The path serves as origin so that messages point at the actual file; the asset name replaces
    // it afterwards.
    auto c = Parse(text, path, &error);
    if (!c) {
        Log::Error(error);
        return nullptr;
    }
    c->name = name;
    std::lock_guard lock(cache.mutex);
    // Overwrites an expired entry for the same path. If two threads loaded the file at the same
    // time, each gets its own controller and the later store is the one found from then on.
    cache.byPath[path] = c;
    return c;
}

}  // namespace engine
