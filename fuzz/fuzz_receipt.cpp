// Purchase receipts as the store hands them over: any bytes are a refused receipt with
// its reason, never a crash or an exception. The first byte picks what the rest is:
// even, a whole receipt; odd, the purchase data inside a receipt signed with the test
// key, so the reading behind the signature check is reached too.

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzTarget.h"
#include "platform/services/Purchases.h"
#include "platform/services/ReceiptValidator.h"

namespace svc = engine::services;

namespace {
const svc::RsaKeyPair& Keys() {
    // Small on purpose: every odd input is signed, and the size does not change the reading.
    static const svc::RsaKeyPair keys = svc::GenerateRsaKeyPair(1024);
    return keys;
}

std::string SignedAround(std::string_view purchaseData) {
    const std::string data(purchaseData);
    const nlohmann::json payload = {
        {"json", data}, {"signature", svc::SignBase64(Keys().privatePem, data, svc::SignatureHash::Sha1)}};
    return nlohmann::json{{"Store", svc::kGooglePlay}, {"TransactionID", "T"}, {"Payload", payload.dump()}}
        .dump();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest = FuzzText(data + 1, size - 1);
    static const svc::ReceiptValidator validator(Keys().publicPem, Keys().publicPem, "com.duskhouse.fuzz");
    std::string receipt;
    if (data[0] % 2 == 0) {
        receipt.assign(rest);
    } else {
        // Text that is not UTF-8 cannot be put in a JSON string: nothing to sign.
        try {
            receipt = SignedAround(rest);
        } catch (const nlohmann::json::exception&) {
            return 0;
        }
    }
    const svc::ReceiptCheck check = validator.Validate(receipt);
    if (check.valid == check.error.empty() && (!check.valid || !check.entries.empty())) return 0;
    std::abort();  // a verdict without its reason, or a grant without an entry
}
