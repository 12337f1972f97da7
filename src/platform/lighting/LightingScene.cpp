/*
 * Holds one frame's lights, sprites and shadow edges as flat arrays and answers how bright a point
 * is and what area a light covers. Callers clear it, add casters, lights and sprites, then call
 * Build before asking about shadows, lit fractions or outlines. Build flags the edges hidden
 * inside other casters, then gives each light its own casting edges sorted into angular bins.
 * Blocked and AppendLitOutline read only the bin a direction falls in, so the brightness queries
 * and the drawn outline rest on the same edges.
 */
#include "platform/lighting/LightingScene.h"

#include <algorithm>
#include <cmath>

namespace engine::lighting {

namespace {

// Monotonic stand-in for the angle of (x, y), 0..4 counter-clockwise from +x;
// cheaper than atan2 and good enough for binning.
inline float PseudoAngle(Vector2 v) {
    float s = std::fabs(v.x) + std::fabs(v.y);
    if (s <= 0) return 0;
    // The four axis directions +x, +y, -x, -y give 0, 1, 2 and 3; (1, -1) has p = 0.5 and gives
    // 3.5.
    float p = v.x / s;
    return v.y < 0 ? 3 + p : 1 - p;
}

inline int BinOf(float pseudoAngle, int bins) {
    // With 64 bins the factor is 16, so 1.0 falls in bin 16. A value that reaches 4.0 would give
    // 64 and is held at 63.
    int b = static_cast<int>(pseudoAngle * (bins / 4.0f));
    return b < 0 ? 0 : (b >= bins ? bins - 1 : b);
}

float DistanceToSegmentSq(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 e = b - a;
    float len2 = e.SqrMagnitude();
    // The projection onto the line is clamped to the segment, so beyond an end the distance is to
    // that end. A zero-length segment is treated as the point a.
    float t = len2 > 0 ? mathf::Clamp01(Vector2::Dot(p - a, e) / len2) : 0.0f;
    return (p - (a + e * t)).SqrMagnitude();
}

// Even-odd rule: counts the edges crossed going from p towards +x, and an odd count means inside.
// The winding does not matter.
bool PointInPolygon(Vector2 p, const Vector2* pts, int n) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector2& a = pts[i];
        const Vector2& b = pts[j];
        // One strict and one negated comparison count a shared vertex once, and skip horizontal
        // edges, which would divide by zero below.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

float CosDeg(float degrees) {
    return std::cos(degrees * kDeg2Rad);
}

// cosInnerHalf: cos(innerHalfAngle), cached per light by the scene.
float AttenuationWith(const LightInfo& light, float cosInnerHalf, Vector2 p) {
    Vector2 d = p - light.position;
    float r = light.outerRadius;
    float dist2 = d.SqrMagnitude();
    // Compared squared, so points out of range cost no square root. It also guarantees r > inner
    // whenever the fade below divides by r - inner.
    if (r <= 0 || dist2 >= r * r) return 0;
    float dist = std::sqrt(dist2);
    float f = 1;
    float inner = std::min(std::max(light.innerRadius, 0.0f), r);
    if (dist > inner) {
        // With inner 1, outer 3 and a distance of 2, t is 0.5 and f is 0.5; a falloff of 2 makes
        // that 0.25.
        float t = (dist - inner) / (r - inner);
        f = 1 - t;
        if (light.falloff != 1) f = std::pow(f, std::max(light.falloff, 0.0f));
    }
    // At the light's own position there is no direction to measure, so the cone test is skipped
    // and the point keeps full brightness.
    if (light.cone && dist > 1e-6f) {
        float outerHalf = mathf::Clamp(light.outerHalfAngle, 0.0f, 180.0f);
        float innerHalf = mathf::Clamp(light.innerHalfAngle, 0.0f, outerHalf);
        float c = Vector2::Dot(d, light.direction) / dist;
        // Comparing cosines spares the acos for points within the inner angle; a smaller cosine
        // means a wider angle.
        if (c < cosInnerHalf) {
            // Linear in the angle; the drawn falloff texture is made from this same function.
            float angle = std::acos(mathf::Clamp(c, -1.0f, 1.0f)) * kRad2Deg;
            if (angle >= outerHalf) return 0;
            // With half angles of 20 and 40 degrees, a point 30 degrees off the axis gets (40 -
            // 30) / (40 - 20) = 0.5.
            f *= outerHalf > innerHalf ? (outerHalf - angle) / (outerHalf - innerHalf) : 1.0f;
        }
    }
    return f;
}

}  // namespace

// Clamps the angles itself, so it also serves a LightInfo that never went through AddLight. The
// direction must already be unit length, since the cone test uses its dot product as a cosine.
float Attenuation(const LightInfo& light, Vector2 p) {
    float outerHalf = mathf::Clamp(light.outerHalfAngle, 0.0f, 180.0f);
    return AttenuationWith(light, CosDeg(mathf::Clamp(light.innerHalfAngle, 0.0f, outerHalf)), p);
}

// The built* vectors are deliberately left alone: the next Build compares the new casters with
// them to reuse the internal flags.
void LightingScene::Clear() {
    ambient_ = Color{0, 0, 0, 1};
    lights_.clear();
    lightCosInner_.clear();
    lightBrightness_.clear();
    sprites_.clear();
    casterPoints_.clear();
    casterFirstPoint_.clear();
    casterPointCount_.clear();
    casterFirstEdge_.clear();
    casterBox_.clear();
    edges_.clear();
    lightEdgeFirst_.clear();
    lightEdgeCount_.clear();
    lightEdges_.clear();
    binStart_.clear();
    binEdges_.clear();
    lightBox_.clear();
}

void LightingScene::AddCaster(std::span<const Vector2> pts) {
    int n = static_cast<int>(pts.size());
    if (n < 2) return;
    int caster = static_cast<int>(casterFirstPoint_.size());
    int first = static_cast<int>(casterPoints_.size());
    // Winding made counter-clockwise so every edge's outward normal is on its right.
    float area2 = 0;
    // Twice the signed area, positive for counter-clockwise points. For a two-point segment the
    // terms cancel to zero and the order is kept.
    for (int i = 0, j = n - 1; i < n; j = i++) area2 += Vector2::Cross(pts[j], pts[i]);
    if (area2 < 0)
        for (int i = n - 1; i >= 0; --i) casterPoints_.push_back(pts[i]);
    else
        casterPoints_.insert(casterPoints_.end(), pts.begin(), pts.end());
    casterFirstPoint_.push_back(first);
    casterPointCount_.push_back(n);
    casterFirstEdge_.push_back(static_cast<int>(edges_.size()));
    Box box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (auto& p : pts) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    casterBox_.push_back(box);

    const Vector2* cp = &casterPoints_[first];
    // A segment has a single edge; a polygon also gets the one from its last point back to its
    // first.
    int edgeCount = n == 2 ? 1 : n;
    for (int i = 0; i < edgeCount; ++i) {
        Vector2 a = cp[i], b = cp[(i + 1) % n];
        Vector2 e = b - a;
        float len = e.Magnitude();
        // Coincident neighbours give no direction to normalise, so they make no edge; a caster can
        // have fewer edges than points.
        if (len < 1e-6f) continue;
        Vector2 u = e / len;
        Edge edge;
        edge.a = a - u * kEdgeExtension;
        edge.b = b + u * kEdgeExtension;
        // For a counter-clockwise box the bottom edge runs along (1, 0) and gets (0, -1), pointing
        // out. A zero normal marks a segment, which casts from both sides.
        edge.normal = n == 2 ? Vector2{} : Vector2{u.y, -u.x};
        edge.caster = caster;
        edge.internal = false;
        edges_.push_back(edge);
    }
}

// Returns the light's index, which Blocked, AppendLitOutline and shadowEdgeCount take. The cached
// cosine and brightness are pushed in step so that they share that index.
int LightingScene::AddLight(const LightInfo& light) {
    lights_.push_back(light);
    auto& l = lights_.back();
    l.outerRadius = std::max(l.outerRadius, 0.0f);
    // The clamps run in this order because each inner value is limited by its already corrected
    // outer one.
    l.innerRadius = mathf::Clamp(l.innerRadius, 0.0f, l.outerRadius);
    l.outerHalfAngle = mathf::Clamp(l.outerHalfAngle, 0.0f, 180.0f);
    l.innerHalfAngle = mathf::Clamp(l.innerHalfAngle, 0.0f, l.outerHalfAngle);
    Vector2 dir = l.direction.Normalized();
    // A zero direction cannot be normalised, so the axis falls back to straight up.
    l.direction = dir.SqrMagnitude() > 0 ? dir : Vector2{0, 1};
    lightCosInner_.push_back(CosDeg(l.innerHalfAngle));
    lightBrightness_.push_back(l.strength * std::max(l.color.r, std::max(l.color.g, l.color.b)));
    return static_cast<int>(lights_.size()) - 1;
}

// Counts p as inside when it is in another polygon or within 0.01 units of its outline, twice the
// edge extension. The margin catches edges that two touching pieces share, where a plain inside
// test could go either way.
bool LightingScene::InsideOtherCaster(Vector2 p, int caster) const {
    const float tol = 2 * kEdgeExtension;
    for (int c = 0; c < casterCount(); ++c) {
        // A caster must not hide its own edges, and a two-point segment has no inside.
        if (c == caster || casterPointCount_[c] < 3) continue;
        const Box& b = casterBox_[c];
        if (p.x < b.minX - tol || p.x > b.maxX + tol || p.y < b.minY - tol || p.y > b.maxY + tol) continue;
        const Vector2* pts = &casterPoints_[casterFirstPoint_[c]];
        int n = casterPointCount_[c];
        if (PointInPolygon(p, pts, n)) return true;
        for (int i = 0, j = n - 1; i < n; j = i++)
            if (DistanceToSegmentSq(p, pts[j], pts[i]) <= tol * tol) return true;
    }
    return false;
}

// Must run after the last AddCaster and AddLight: the per-light boxes, edge lists and bins that
// the queries index are sized and filled here.
void LightingScene::Build() {
    // An edge shared with (or buried in) another piece is inside the pieces' union:
    // it casts nothing, so a wall made of pieces shadows like one wall.
    // The edges follow from the casters' points alone: the same points as last time
    // give the same flags.
    const bool same = builtInternal_.size() == edges_.size() && builtCasterPointCount_ == casterPointCount_ &&
                      builtCasterPoints_ == casterPoints_;
    if (same) {
        // AddCaster creates each edge with internal false, so the remembered flags have to be
        // copied back even when nothing moved.
        for (size_t i = 0; i < edges_.size(); ++i) edges_[i].internal = builtInternal_[i] != 0;
    } else {
        builtInternal_.resize(edges_.size());
        for (size_t i = 0; i < edges_.size(); ++i) {
            Edge& e = edges_[i];
            // The midpoint decides for the whole edge. Segments have a zero normal, so they are
            // not tested and go on casting.
            if (e.normal.SqrMagnitude() != 0) e.internal = InsideOtherCaster((e.a + e.b) * 0.5f, e.caster);
            builtInternal_[i] = e.internal ? 1 : 0;
        }
        builtCasterPoints_ = casterPoints_;
        builtCasterPointCount_ = casterPointCount_;
    }
    int count = static_cast<int>(lights_.size());
    lightEdgeFirst_.assign(count, 0);
    lightEdgeCount_.assign(count, 0);
    lightEdges_.clear();
    // Each light gets 65 offsets for its 64 bins; the extra one marks the end of the last bin, so
    // bin b always runs from starts[b] to starts[b + 1].
    binStart_.assign(static_cast<size_t>(count) * (kBins + 1), 0);
    binEdges_.clear();
    lightBox_.resize(count);
    for (int i = 0; i < count; ++i) BuildLightEdges(i);
}

// Appends this light's casting edges to the shared lists and records where they begin. It relies
// on Build having sized the per-light arrays, so the pointer into binStart_ stays valid
// throughout.
void LightingScene::BuildLightEdges(int li) {
    const LightInfo& l = lights_[li];
    Vector2 c = l.position;
    float r = l.outerRadius;
    lightBox_[li] = {c.x - r, c.y - r, c.x + r, c.y + r};
    lightEdgeFirst_[li] = static_cast<int>(lightEdges_.size());
    int* starts = &binStart_[static_cast<size_t>(li) * (kBins + 1)];
    int binBase = static_cast<int>(binEdges_.size());
    if (!l.shadows || r <= 0 || l.strength <= 0) {
        // All offsets equal makes every bin empty, and the edge count stays at the zero Build
        // assigned.
        for (int b = 0; b <= kBins; ++b) starts[b] = binBase;
        return;
    }
    // Only edges whose outside faces away from the light cast: the caster's lit
    // side and its inside stay lit, and the shadow starts at its far outline.
    for (int ei = 0; ei < static_cast<int>(edges_.size()); ++ei) {
        const Edge& e = edges_[ei];
        if (e.internal) continue;
        // A dot product of zero or more puts the light on the edge's outer side or in line with
        // it. For a light below a box the bottom edge is dropped and the top edge casts.
        if (e.normal.SqrMagnitude() > 0 && Vector2::Dot(e.normal, c - e.a) >= 0) continue;
        // An edge entirely out of range cannot shade anything the light reaches.
        if (DistanceToSegmentSq(c, e.a, e.b) >= r * r) continue;
        lightEdges_.push_back(ei);
    }
    int first = lightEdgeFirst_[li];
    int n = static_cast<int>(lightEdges_.size()) - first;
    lightEdgeCount_[li] = n;

    // Bin each edge over the angles it covers as seen from the light (counting sort).
    struct Span {
        int b0, bins;
    };
    std::vector<Span> spans(n);
    std::vector<int> counts(kBins, 0);
    const float pad = 1e-3f;
    for (int k = 0; k < n; ++k) {
        const Edge& e = edges_[lightEdges_[first + k]];
        float pa = PseudoAngle(e.a - c), pb = PseudoAngle(e.b - c);
        float span = pb - pa;
        // Brings the difference into 0..4: from 3.8 to 0.2 it is -3.6, which becomes 0.4 across
        // the seam.
        if (span < 0) span += 4;
        float lo = pa;
        if (span > 2) {  // the short way round is from b to a
            lo = pb;
            // From 0.2 to 3.8 the span is 3.6, so the edge starts at b instead, at 3.8, and covers
            // 0.4. Seen from a point, a straight edge never covers more than half a turn.
            span = 4 - span;
        }
        // Widened a little at both ends so that rounding at a bin boundary cannot leave an edge
        // out of a bin it touches.
        lo -= pad;
        if (lo < 0) lo += 4;
        span += 2 * pad;
        int b0 = BinOf(lo, kBins);
        float hi = lo + span;
        // Left unwrapped so the count comes out right across the seam: lo 3.9 and hi 4.2 give bins
        // 62 to 67, six in all, which the modulo turns into 62, 63, 0, 1, 2 and 3.
        int b1 = static_cast<int>(hi * (kBins / 4.0f));
        int bins = std::min(b1 - b0 + 1, kBins);
        spans[k] = {b0, bins};
        for (int j = 0; j < bins; ++j) counts[(b0 + j) % kBins]++;
    }
    // Running totals turn the counts into start offsets. They are absolute positions in binEdges_,
    // so the queries need no per-light base.
    int offset = binBase;
    for (int b = 0; b < kBins; ++b) {
        starts[b] = offset;
        offset += counts[b];
    }
    starts[kBins] = offset;
    binEdges_.resize(offset);
    // A copy serves as the write positions, because the offsets in starts must survive for the
    // queries.
    std::vector<int> fill(starts, starts + kBins);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < spans[k].bins; ++j)
            binEdges_[fill[(spans[k].b0 + j) % kBins]++] = lightEdges_[first + k];
}

// Solves light + d * t = e.a + ev * u for each edge in p's bin. With the light at the origin, p at
// (4, 0) and an edge from (2, -1) to (2, 1), both t and u are 0.5, so p is blocked.
bool LightingScene::Blocked(int li, Vector2 p) const {
    const LightInfo& l = lights_[li];
    Vector2 d = p - l.position;
    if (d.SqrMagnitude() < 1e-12f || lightEdgeCount_[li] == 0) return false;
    const int* starts = &binStart_[static_cast<size_t>(li) * (kBins + 1)];
    int b = BinOf(PseudoAngle(d), kBins);
    for (int k = starts[b]; k < starts[b + 1]; ++k) {
        const Edge& e = edges_[binEdges_[k]];
        Vector2 ev = e.b - e.a;
        float denom = Vector2::Cross(d, ev);
        // Parallel lines have no single crossing, and the division below would blow up.
        if (std::fabs(denom) < 1e-12f) continue;
        Vector2 w = e.a - l.position;
        float t = Vector2::Cross(w, ev) / denom;  // along light -> p
        if (t <= 0 || t >= 1 - 1e-5f) continue;   // a point on the edge itself is lit
        float u = Vector2::Cross(w, d) / denom;   // along the edge
        if (u >= 0 && u <= 1) return true;
    }
    return false;
}

float LightingScene::SpriteBrightness(const SpriteLightInfo& s, Vector2 p) const {
    if (s.brightness <= 0 || s.halfSize.x <= 0 || s.halfSize.y <= 0) return 0;
    Vector2 local = p - s.center;
    // Offsets are measured in half sizes along the sprite's own axes, so the rim lies at length 1.
    // A point halfway from the centre to the rim gets half the brightness.
    float lx = Vector2::Dot(local, s.axisX) / s.halfSize.x;
    float ly = Vector2::Dot(local, Vector2{-s.axisX.y, s.axisX.x}) / s.halfSize.y;
    float r2 = lx * lx + ly * ly;
    if (r2 >= 1) return 0;
    return s.brightness * (1 - std::sqrt(r2));
}

float LightingScene::BrightnessAt(Vector2 p) const {
    float sum = 0;
    for (int i = 0; i < static_cast<int>(lights_.size()); ++i) {
        const LightInfo& l = lights_[i];
        float b = lightBrightness_[i];
        if (b <= 0) continue;
        float f = AttenuationWith(l, lightCosInner_[i], p);
        // Distance and angle are checked first, so the costlier shadow test runs only for lights
        // that reach p.
        if (f <= 0 || (l.shadows && Blocked(i, p))) continue;
        sum += b * f;
    }
    for (auto& s : sprites_) sum += SpriteBrightness(s, p);
    return sum;
}

bool LightingScene::IsLit(Vector2 p, float threshold) const {
    std::vector<Vector2> one{p};
    // A single sample makes the fraction 0 or 1, so 0.5 separates the two. Ambient is left out by
    // the default argument.
    return LitFraction(one, threshold) > 0.5f;
}

// A sample is lit only when its sum is strictly above the threshold. The const method writes to a
// shared scratch list, so two calls must not overlap.
float LightingScene::LitFraction(std::span<const Vector2> samples, float threshold,
                                 bool includeAmbient) const {
    if (samples.empty()) return 0;
    Box box{samples[0].x, samples[0].y, samples[0].x, samples[0].y};
    for (auto& p : samples) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    // Lights that can reach the samples at all, with their peak brightness.
    auto& near = nearScratch_;
    near.clear();
    for (int i = 0; i < static_cast<int>(lights_.size()); ++i) {
        const Box& lb = lightBox_[i];
        // Both boxes are axis-aligned, so this can keep a light that misses the samples but never
        // drops one that reaches them.
        if (lb.maxX < box.minX || lb.minX > box.maxX || lb.maxY < box.minY || lb.minY > box.maxY) continue;
        if (lightBrightness_[i] > 0) near.push_back({i, lightBrightness_[i], 0});
    }
    int nearCount = static_cast<int>(near.size());
    float base = includeAmbient ? ambientBrightness() : 0.0f;
    int lit = 0;
    for (auto& p : samples) {
        float sum = base;
        for (auto& s : sprites_) sum += SpriteBrightness(s, p);
        // Unshadowed potential first: most dark samples end here without a shadow test.
        float potential = sum;
        for (int k = 0; k < nearCount; ++k) {
            int li = near[k].light;
            near[k].add = near[k].brightness * AttenuationWith(lights_[li], lightCosInner_[li], p);
            potential += near[k].add;
        }
        // The potential assumes no shadows and is therefore an upper bound; a sample that fails
        // even this is dark.
        if (potential <= threshold) continue;
        float remaining = potential - sum;
        bool isLit = sum > threshold;
        for (int k = 0; !isLit && k < nearCount; ++k) {
            float add = near[k].add;
            if (add <= 0) continue;
            // Remaining is what the untested lights could still add. With threshold 0.5 and lights
            // adding 0.4 and 0.3, a blocked first light leaves at most 0.3, so the loop ends
            // without testing the second.
            remaining -= add;
            const LightInfo& l = lights_[near[k].light];
            if (!(l.shadows && Blocked(near[k].light, p))) sum += add;
            isLit = sum > threshold;
            if (!isLit && sum + remaining <= threshold) break;
        }
        if (isLit) ++lit;
    }
    return static_cast<float>(lit) / static_cast<float>(samples.size());
}

// Appends to out without clearing it. A light without range sets closed but adds no points.
void LightingScene::AppendLitOutline(int li, std::vector<Vector2>& out, bool* closed) const {
    const LightInfo& l = lights_[li];
    const Vector2 c = l.position;
    const float r = l.outerRadius;
    const Vector2 axis = l.direction;
    const Vector2 left{-axis.y, axis.x};
    const bool full = !l.cone || l.outerHalfAngle >= 180.0f;
    if (closed) *closed = full;
    if (r <= 0) return;

    // Rays: evenly spaced ones (the range's circle, at most 7.5 degrees apart), and a
    // pair just either side of every casting edge's end and every crossing of two
    // casting edges, where the nearest edge changes. Sorted by angle from the axis.
    using Ray = OutlineRay;  // key: pseudo angle from the axis, -2..2
    auto& rays = rayScratch_;
    rays.clear();
    auto keyOf = [&](Vector2 d) {
        float k = PseudoAngle({Vector2::Dot(d, axis), Vector2::Dot(d, left)});
        // Moves the seam to directly behind the axis, so a cone's rays sort from one side to the
        // other without a break: 3.5 becomes -0.5.
        return k > 2 ? k - 4 : k;
    };
    const float outerHalf = full ? kPi : l.outerHalfAngle * kDeg2Rad;
    const float cosOuter = std::cos(outerHalf);
    // A half angle of 20 degrees spans 40, which takes 6 steps and 7 rays. A full circle makes 48
    // steps of 7.5 degrees and needs no closing ray, as it would repeat the first.
    const int steps = full ? 48 : std::max(2, static_cast<int>(std::ceil(2 * outerHalf / (7.5f * kDeg2Rad))));
    for (int k = 0; k < steps + (full ? 0 : 1); ++k) {
        float a = -outerHalf + 2 * outerHalf * k / steps;
        Vector2 d = axis * std::cos(a) + left * std::sin(a);
        rays.push_back({keyOf(d), d});
    }
    // The pair is turned 1e-4 radians to either side, so one ray can stop at the edge while the
    // other passes its end; together they draw the shadow's straight side.
    const float cd = std::cos(1e-4f), sd = std::sin(1e-4f);
    auto addPair = [&](Vector2 p) {
        Vector2 d = (p - c).Normalized();
        if (d.SqrMagnitude() == 0) return;
        for (float sign : {-1.0f, 1.0f}) {
            Vector2 e{d.x * cd - sign * d.y * sd, sign * d.x * sd + d.y * cd};
            // Rays on or beyond the cone's rim are dropped; the evenly spaced rays already include
            // both rims.
            if (!full && Vector2::Dot(e, axis) <= cosOuter) continue;
            rays.push_back({keyOf(e), e});
        }
    };
    const int first = lightEdgeFirst_[li], n = lightEdgeCount_[li];
    for (int k = 0; k < n; ++k) {
        const Edge& e = edges_[lightEdges_[first + k]];
        addPair(e.a);
        addPair(e.b);
    }
    // Comparing all pairs grows with the square of the count, so longer lists skip the crossings
    // and rely on the edge ends and the even rays.
    if (n <= 128)
        for (int i = 0; i < n; ++i) {
            const Edge& e1 = edges_[lightEdges_[first + i]];
            Vector2 d1 = e1.b - e1.a;
            for (int j = i + 1; j < n; ++j) {
                const Edge& e2 = edges_[lightEdges_[first + j]];
                Vector2 d2 = e2.b - e2.a;
                float den = Vector2::Cross(d1, d2);
                if (std::fabs(den) < 1e-12f) continue;
                Vector2 w = e2.a - e1.a;
                float s1 = Vector2::Cross(w, d2) / den, s2 = Vector2::Cross(w, d1) / den;
                if (s1 > 0 && s1 < 1 && s2 > 0 && s2 < 1) addPair(e1.a + d1 * s1);
            }
        }
    std::sort(rays.begin(), rays.end(), [](const Ray& x, const Ray& y) { return x.key < y.key; });

    const int* starts = &binStart_[static_cast<size_t>(li) * (kBins + 1)];
    for (const Ray& ray : rays) {
        float t = r;
        if (n > 0) {
            int b = BinOf(PseudoAngle(ray.dir), kBins);
            for (int k = starts[b]; k < starts[b + 1]; ++k) {
                const Edge& e = edges_[binEdges_[k]];
                Vector2 ev = e.b - e.a;
                float den = Vector2::Cross(ray.dir, ev);
                if (std::fabs(den) < 1e-12f) continue;
                Vector2 w = e.a - c;
                float te = Vector2::Cross(w, ev) / den;
                // Ray directions are unit length, so te is a distance. Starting from the range and
                // keeping only smaller hits leaves the nearest.
                if (te <= 0 || te >= t) continue;
                float u = Vector2::Cross(w, ray.dir) / den;
                if (u >= 0 && u <= 1) t = te;
            }
        }
        out.push_back(c + ray.dir * t);
    }
}

}  // namespace engine::lighting
