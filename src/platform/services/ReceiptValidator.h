#pragma once
// Checks the store's signature over a purchase receipt with the application's public
// key (RSA; SHA-1 for Google Play, SHA-256 for the App Store), and that the receipt
// was issued to this application, and that the purchase is completed. A receipt that
// fails any check grants nothing; without an application id every receipt is refused.
//
// Receipt (the store's unified form):
//   {"Store":"GooglePlay","TransactionID":"...","Payload":"<payload>"}
//   payload: {"json":"<purchase data>","signature":"<base64 RSA signature of json>"}
//   purchase data: {"orderId":..,"packageName":..,"productId":..,"purchaseTime":ms,
//                   "purchaseState":0 (purchased; anything else is not paid for), ...}
// The App Store form is the same with "Store":"AppleAppStore" and a SHA-256 signature.

#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct ReceiptEntry {
    std::string productID;
    std::string transactionID;
    std::string purchaseDate;  // UTC, "yyyy-MM-dd HH:mm:ss"
};

struct ReceiptCheck {
    bool valid = false;
    std::string error;  // why it was refused
    std::vector<ReceiptEntry> entries;
};

class ReceiptValidator {
public:
    // Keys as PEM (SubjectPublicKeyInfo); an empty key refuses that store's receipts.
    ReceiptValidator(std::string googlePlayPublicKey, std::string appStorePublicKey,
                     std::string bundleIdentifier);
    // Never throws: any failure to read the receipt refuses it.
    ReceiptCheck Validate(std::string_view receipt) const;

private:
    ReceiptCheck Check(std::string_view receipt) const;
    std::string googleKey_, appleKey_, bundleId_;
};

// Key handling for stores that issue receipts (the simulated store) and tests.
struct RsaKeyPair {
    std::string publicPem;
    std::string privatePem;
};
RsaKeyPair GenerateRsaKeyPair(int bits = 2048);
enum class SignatureHash { Sha1, Sha256 };
// Base64 of the RSA (PKCS#1 v1.5) signature of data; "" on failure.
std::string SignBase64(const std::string& privatePem, std::string_view data, SignatureHash hash);
// A receipt in the form above, signed with privatePem.
std::string MakeSignedReceipt(std::string_view store, const std::string& privatePem,
                              std::string_view bundleId, std::string_view productId,
                              std::string_view transactionId, long long purchaseTimeMs);

}  // namespace engine::services
