#pragma once
// Named assets referenced from scene data (sprites, clips, animator controllers,
// fonts, templates). Each facility registers a resolver for its asset kind.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Resolves a name to an asset of one kind. Returns null when the asset does not
// exist; the loader then reports the field. A resolver may instead return a
// visible placeholder and log (sprites do).
using AssetResolver = std::function<std::shared_ptr<void>(const std::string& name)>;

void RegisterAssetResolver(std::string_view kind, AssetResolver resolver);
std::shared_ptr<void> ResolveAsset(std::string_view kind, const std::string& name, bool* kindKnown = nullptr);

// A field holding an asset. T must declare `static constexpr std::string_view kAssetKind`.
template <class T>
class Asset {
public:
    Asset() = default;
    Asset(std::shared_ptr<T> p, std::string n) : ptr_(std::move(p)), name_(std::move(n)) {}
    T* get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::shared_ptr<T>& shared() const { return ptr_; }
    // Looks the asset up by name now (code-side use).
    static Asset Load(const std::string& name) {
        return Asset(std::static_pointer_cast<T>(ResolveAsset(T::kAssetKind, name)), name);
    }

private:
    std::shared_ptr<T> ptr_;
    std::string name_;
};

// The full path of a logical asset path in the asset roots (platform/files/Files.h),
// or where it would be in the first root when no root holds it. Read what it names
// through files::ReadFullPath. Source and generated assets share the roots; the two
// names say which kind a caller means.
std::string AssetPath(std::string_view relative);
std::string GeneratedAssetPath(std::string_view relative);

}  // namespace engine
