#include "platform/services/ReceiptValidator.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Os.h"
#include "platform/services/Purchases.h"

namespace engine::services {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The BIO reads straight from the pem string without copying it, so the string has to outlive the
// call. Text that is not a key of the requested kind gives a null key, which callers must test
// for.
PKey ReadKey(const std::string& pem, bool isPrivate) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (!bio) return {nullptr, &EVP_PKEY_free};
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    return {key, &EVP_PKEY_free};
}

bool DecodeBase64(std::string_view in, std::string& out) {
    std::string clean;
    clean.reserve(in.size());
    for (char c : in)
        if (c != '\n' && c != '\r' && c != ' ') clean += c;
    // Base64 comes in groups of four characters, so once line breaks and spaces are gone any other
    // length is refused, as is empty input.
    if (clean.empty() || clean.size() % 4 != 0) return false;
    out.assign(clean.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. "TWE="
    // reports 3 bytes, of which 2 are real ("Ma"). Left in, the extra bytes would make the
    // signature too long to verify.
    size_t len = static_cast<size_t>(n);
    if (clean.ends_with("=="))
        len -= 2;
    else if (clean.ends_with('='))
        len -= 1;
    out.resize(len);
    return true;
}

std::string EncodeBase64(std::string_view in) {
    // Each started group of three bytes takes four characters: a 256-byte signature needs 4 * 86 =
    // 344.
    std::string out(4 * ((in.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
}

const EVP_MD* Digest(SignatureHash hash) {
    return hash == SignatureHash::Sha1 ? EVP_sha1() : EVP_sha256();
}

bool Verify(const std::string& publicPem, std::string_view data, const std::string& signature,
            SignatureHash hash) {
    PKey key = ReadKey(publicPem, false);
    // A key of another type is refused even if it parses, so only RSA signatures can pass.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return false;
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, Digest(hash), nullptr, key.get()) != 1) return false;
    // Only 1 means a match; OpenSSL returns 0 or a negative number for a mismatch or an error, and
    // a plain truth test would accept the negative ones.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

std::string FormatDate(long long ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    const std::tm tm = os::UtcTime(t);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

ReceiptCheck Refuse(std::string why) {
    ReceiptCheck r;
    r.error = std::move(why);
    return r;
}

}  // namespace

ReceiptValidator::ReceiptValidator(std::string googlePlayPublicKey, std::string appStorePublicKey,
                                   std::string bundleIdentifier)
    : googleKey_(std::move(googlePlayPublicKey)),
      appleKey_(std::move(appStorePublicKey)),
      bundleId_(std::move(bundleIdentifier)) {}

ReceiptCheck ReceiptValidator::Validate(std::string_view receipt) const {
    // Whatever the store hands over, a receipt that cannot be read is a refused one.
    try {
        return Check(receipt);
    } catch (const std::exception& e) {
        return Refuse(std::string("the receipt cannot be read (") + e.what() + ")");
    }
}

ReceiptCheck ReceiptValidator::Check(std::string_view receipt) const {
    using nlohmann::json;
    if (bundleId_.empty()) return Refuse("no application id is configured");
    json outer = json::parse(receipt, nullptr, false);
    if (outer.is_discarded() || !outer.is_object()) return Refuse("the receipt is not JSON");
    const auto storeField = outer.find("Store");
    if (storeField == outer.end() || !storeField->is_string()) return Refuse("the receipt names no store");
    const std::string store = storeField->get<std::string>();
    const std::string* key = nullptr;
    SignatureHash hash = SignatureHash::Sha1;
    if (store == kGooglePlay) {
        key = &googleKey_;
    } else if (store == kAppleAppStore) {
        key = &appleKey_;
        hash = SignatureHash::Sha256;
    } else {
        return Refuse("unknown store \"" + store + "\"");
    }
    if (key->empty()) return Refuse("no public key for " + store);
    if (!outer.contains("Payload") || !outer["Payload"].is_string())
        return Refuse("the receipt has no payload");
    json payload = json::parse(outer["Payload"].get<std::string>(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object() || !payload.contains("json") ||
        !payload["json"].is_string())
        return Refuse("the payload has no purchase data");
    const std::string data = payload["json"].get<std::string>();
    if (!payload.contains("signature") || !payload["signature"].is_string() ||
        payload["signature"].get<std::string>().empty())
        return Refuse("the receipt is not signed");
    std::string signature;
    if (!DecodeBase64(payload["signature"].get<std::string>(), signature))
        return Refuse("the signature is not base64");
    if (!Verify(*key, data, signature, hash)) return Refuse("the signature does not match the purchase data");

    json purchase = json::parse(data, nullptr, false);
    if (purchase.is_discarded() || !purchase.is_object()) return Refuse("the purchase data is not JSON");
    auto text = [&](const char* field) {
        auto it = purchase.find(field);
        return it != purchase.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (text("packageName") != bundleId_)
        return Refuse("the receipt belongs to another application (\"" + text("packageName") + "\")");
    // Only a completed purchase is paid for: 0 is purchased; pending and cancelled are not.
    const auto state = purchase.find("purchaseState");
    if (state == purchase.end() || !state->is_number_integer() || state->get<long long>() != 0)
        return Refuse("the purchase is not completed (purchaseState " +
                      (state == purchase.end() ? std::string("absent") : state->dump()) + ")");
    ReceiptEntry entry;
    entry.productID = text("productId");
    entry.transactionID = text("orderId");
    if (entry.productID.empty()) return Refuse("the receipt names no product");
    const auto time = purchase.find("purchaseTime");
    entry.purchaseDate =
        time != purchase.end() && time->is_number_integer() ? FormatDate(time->get<long long>()) : "";
    ReceiptCheck ok;
    ok.valid = true;
    ok.entries.push_back(std::move(entry));
    return ok;
}

RsaKeyPair GenerateRsaKeyPair(int bits) {
    RsaKeyPair pair;
    PKey key(EVP_RSA_gen(static_cast<unsigned>(bits)), &EVP_PKEY_free);
    // When key generation fails both PEM strings stay empty, so callers can test either one.
    if (!key) return pair;
    auto write = [&](bool isPrivate) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        const int ok =
            isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
                      : PEM_write_bio_PUBKEY(bio.get(), key.get());
        if (ok != 1) return std::string();
        char* p = nullptr;
        // The pointer refers to memory owned by the BIO, so the text is copied into a string
        // before the BIO is freed on return.
        const long n = BIO_get_mem_data(bio.get(), &p);
        return std::string(p, static_cast<size_t>(n));
    };
    pair.publicPem = write(false);
    pair.privatePem = write(true);
    return pair;
}

std::string SignBase64(const std::string& privatePem, std::string_view data, SignatureHash hash) {
    PKey key = ReadKey(privatePem, true);
    if (!key) return "";
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, Digest(hash), nullptr, key.get()) != 1) return "";
    size_t len = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // The first call, with no buffer, only reports the largest possible size; the second writes
    // the signature and sets len to the real size, to which the string is then cut.
    if (EVP_DigestSign(ctx.get(), nullptr, &len, bytes, data.size()) != 1) return "";
    std::string sig(len, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, bytes, data.size()) !=
        1)
        return "";
    sig.resize(len);
    return EncodeBase64(sig);
}

std::string MakeSignedReceipt(std::string_view store, const std::string& privatePem,
                              std::string_view bundleId, std::string_view productId,
                              std::string_view transactionId, long long purchaseTimeMs) {
    using nlohmann::json;
    const json purchase = {{"orderId", transactionId}, {"packageName", bundleId},
                           {"productId", productId},   {"purchaseTime", purchaseTimeMs},
                           {"purchaseState", 0},       {"purchaseToken", transactionId}};
    // Dumped once, so the text that is signed and the text placed in the payload are the same
    // bytes, as Validate requires.
    const std::string data = purchase.dump();
    const SignatureHash hash = store == kAppleAppStore ? SignatureHash::Sha256 : SignatureHash::Sha1;
    // If signing fails the signature is an empty text, and Validate refuses the result as not
    // signed.
    const json payload = {{"json", data}, {"signature", SignBase64(privatePem, data, hash)}};
    const json outer = {{"Store", store}, {"TransactionID", transactionId}, {"Payload", payload.dump()}};
    return outer.dump();
}

}  // namespace engine::services
