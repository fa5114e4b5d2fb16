/*
 * Makes and renews the certificates that let a shop's devices trust this server, using OpenSSL.
 * renewShopCertificate first refuses to replace a foreign certificate, then loads or makes the CA,
 * gathers the machine's names and addresses, and signs a fresh server key and certificate with the
 * CA. Certificates are built in a fixed order: fields and public key, then extensions, then the
 * signature. State lives in files alone, with the CA's pair in the folder of the accounts file.
 * OpenSSL failures in the building steps end in fail(), which throws, while the readers return
 * null or empty.
 */
#include "server/shop_certificate.h"

#include "server/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

// Apple's devices take no server certificate of more than 825 days; a year
// and a month leaves time to renew.
constexpr long kServerDays = 397;
constexpr long kCaDays = 20 * 365;

// The free function is part of the type, so each handle below is no larger than a plain pointer
// and releases its object on every way out, including a throw from fail().
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;
using Number = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;

// Adds the oldest queued OpenSSL error, which is usually the root cause, then empties the queue so
// that a later failure does not report this one.
[[noreturn]] void fail(const std::string& what) {
    std::string text = what;
    if (const unsigned long e = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(e, reason, sizeof reason);
        text += std::string(": ") + reason;
    }
    ERR_clear_error();
    throw std::runtime_error(text);
}

Key newKey() {
    Key key(EVP_RSA_gen(2048));
    if (!key) fail("cannot make a key");
    return key;
}

// The context gives "hash" and "keyid" their keys: the certificate's own and the issuer's. So the
// public key must already be set, and the issuer must already carry its subject key identifier.
// X509_add_ext stores a copy, which is why ext is still freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    const Extension ext(X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value));
    if (!ext || X509_add_ext(cert, ext.get(), -1) != 1) fail(std::string("cannot add the extension ") + value);
}

// A certificate of `key` for `commonName` from the issuer (itself when null), not signed yet.
Certificate newCertificate(EVP_PKEY* key, const QString& commonName, long days, X509* issuer) {
    Certificate cert(X509_new());
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1) fail("cannot make a certificate");
    // 127 random bits keep the number positive and within 16 bytes, and make a repeat from the
    // same CA practically impossible without a counter on disk.
    const Number serial(BN_new());
    if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        fail("cannot draw a serial number");
    // An hour back: a phone whose clock is a little behind still takes it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // For the CA this is 7300 * 86400 = 630720000 seconds, which still fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The standard caps a common name at 64 characters. A longer host name is cut here but stands
    // whole in the subjectAltName.
    const QByteArray cn = commonName.left(64).toUtf8();
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("orlimar"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1,
                               -1, 0);
    // Copies the name, so a self-signed certificate needs its entries added before this. Devices
    // find the issuer by comparing this field with the CA's subject.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    if (X509_set_pubkey(cert.get(), key) != 1) fail("cannot put the key in the certificate");
    return cert;
}

// Comes last: the signature covers all fields and extensions, so a change after it would make the
// certificate invalid. X509_sign returns the signature's length, hence the test for zero or less.
void sign(X509* cert, EVP_PKEY* key) {
    if (X509_sign(cert, key, EVP_sha256()) <= 0) fail("cannot sign the certificate");
}

// The data pointer reaches into the BIO's own memory, so the text is copied out before the BIO is
// freed.
std::string pemOf(X509* cert) {
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) fail("cannot write the certificate");
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(n));
}

// The key is written without a passphrase, so the server can start unattended; the file's mode is
// what protects it.
std::string pemOf(EVP_PKEY* key) {
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        fail("cannot write the key");
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(n));
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Null both for a file that cannot be opened and for one that holds no certificate. Only the first
// certificate is read, which in the server's chain file is the server's own, not the CA's.
Certificate certificateIn(const QString& path) {
    const std::optional<QByteArray> text = readFile(path);
    if (!text) return nullptr;
    const Bio bio(BIO_new_mem_buf(text->constData(), int(text->size())));
    return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Key keyIn(const QString& path) {
    const std::optional<QByteArray> text = readFile(path);
    if (!text) return nullptr;
    const Bio bio(BIO_new_mem_buf(text->constData(), int(text->size())));
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// Compares names and key identifiers first, then checks the signature itself, as a matching name
// alone proves nothing. Given the same certificate twice, it tells whether that one is
// self-signed. A "no" leaves errors queued, and they are cleared so that fail() does not report
// them later.
bool signedBy(X509* cert, X509* issuer) {
    const bool yes = X509_check_issued(issuer, cert) == X509_V_OK && X509_verify(cert, X509_get0_pubkey(issuer)) == 1;
    ERR_clear_error();
    return yes;
}

// Written whole under a temporary name, then put in place: a reader never
// sees half a key. Run as root, given to the owner of `owner`.
void writePrivately(const QString& path, const std::string& text, mode_t mode, const QString& owner) {
    writePrivateFile(QFile::encodeName(path).toStdString(), text, mode, QFile::encodeName(owner).toStdString());
}

// Asks the resolver for the canonical name, which can mean waiting on DNS; empty when there is no
// answer. The name belongs to the result list, so it is copied before the list is freed.
QString fullName(const QString& host) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return {};
    const QString name = found->ai_canonname ? QString::fromUtf8(found->ai_canonname) : QString();
    ::freeaddrinfo(found);
    return name;
}

// Besides keeping to host name rules, this keeps commas and colons out of the extension text built
// from these names, where they separate entries. A name such as "shop_pc" is dropped for its
// underscore.
bool validDnsName(const QString& name) {
    if (name.isEmpty() || name.size() > 253) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('.')) return false;
    return true;
}

}  // namespace

// With the default accounts path, /var/lib/orlimar/accounts, the CA is
// /var/lib/orlimar/shop-ca.crt and its key lies beside it.
ShopCaFiles shopCaFiles(const ServerSettings& settings) {
    const QDir state = QFileInfo(settings.accounts).absoluteDir();
    return {state.filePath(QStringLiteral("shop-ca.crt")), state.filePath(QStringLiteral("shop-ca.key"))};
}

QStringList machineNames() {
    // One byte is held back from gethostname, so even a cut-off name ends in a zero.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const QString name = QString::fromUtf8(host);
    QStringList names;
    // Unusable names and repeats are passed over. A host "Till1" whose full name is "till1" gives
    // one entry, "till1".
    const auto add = [&names](const QString& n) {
        if (validDnsName(n) && !names.contains(n, Qt::CaseInsensitive)) names << n.toLower();
    };
    // The host name goes first because the first entry becomes the certificate's common name;
    // localhost, added last, is that only when no other name is usable.
    add(name);
    add(fullName(name));
    // Phones find a machine of the shop's network by its mDNS name.
    if (!name.contains(QLatin1Char('.'))) add(name + QStringLiteral(".local"));
    add(QStringLiteral("localhost"));
    return names;
}

QStringList machineAddresses() {
    // Loopback is listed up front, so a certificate still covers it when the interfaces cannot be
    // read.
    QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, which must be ruled out before its family is
        // read; those that are down are left out.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& six = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&six)) continue;
            ::inet_ntop(AF_INET6, &six, text, sizeof text);
        } else {
            continue;
        }
        // The interfaces include loopback again, and an address may sit on two of them; each goes
        // in once.
        if (!addresses.contains(QString::fromLatin1(text))) addresses << QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    return addresses;
}

// All refusals come before the first write, so a foreign or unreadable certificate leaves the
// files as they were. Names and addresses are read anew on each call, so running it again is how a
// changed host name or address gets into the certificate.
RenewedCertificate renewShopCertificate(const ServerSettings& settings) {
    const ShopCaFiles ca = shopCaFiles(settings);
    const QString state = QFileInfo(ca.key).absolutePath();
    if (!QFileInfo(state).isDir()) throw std::runtime_error("no state folder " + state.toStdString());
    RenewedCertificate renewed;

    Certificate caCert = certificateIn(ca.certificate);
    Key caKey = keyIn(ca.key);
    // IT's own certificate stays: only one this CA or nobody signed is
    // replaced (the latter made by an earlier install), and no CA is made.
    if (const Certificate current = certificateIn(settings.certificate);
        current && !signedBy(current.get(), current.get()) && !(caCert && signedBy(current.get(), caCert.get())))
        throw std::runtime_error(settings.certificate.toStdString() +
                                 " is a certificate of another authority (IT's own): it stays as it is");
    // certificateIn gives null for a missing file and for an unreadable one alike. Only the
    // missing one may be filled, so a file that exists but does not parse stops the run.
    if (QFileInfo::exists(settings.certificate) && !certificateIn(settings.certificate))
        throw std::runtime_error(settings.certificate.toStdString() + " is not a certificate: it stays as it is");
    // The CA is kept only if both files load, the key fits the certificate and it has not expired;
    // an end date that cannot be read counts as expired. Otherwise a new CA is made, and each
    // device has to be told to trust it, which newCa reports.
    if (!caCert || !caKey || X509_check_private_key(caCert.get(), caKey.get()) != 1 ||
        X509_cmp_current_time(X509_get0_notAfter(caCert.get())) <= 0) {
        // The failed reads and checks above may have queued errors that have nothing to do with
        // the steps that follow.
        ERR_clear_error();
        caKey = newKey();
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        caCert = newCertificate(caKey.get(), QStringLiteral("orlimar 商店憑證 ") + QString::fromUtf8(host), kCaDays, nullptr);
        // A path length of 0 lets this CA sign server certificates but no further CAs.
        addExtension(caCert.get(), caCert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(caCert.get(), caCert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // Must come before the next line: the CA is its own issuer, and "keyid:always" copies the
        // identifier that this one adds.
        addExtension(caCert.get(), caCert.get(), NID_subject_key_identifier, "hash");
        addExtension(caCert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
        sign(caCert.get(), caKey.get());
        // Should the run stop between these two writes, the new key does not fit whatever
        // certificate is there, and the next run makes a new CA.
        writePrivately(ca.key, pemOf(caKey.get()), 0600, state);
        writePrivately(ca.certificate, pemOf(caCert.get()), 0644, state);
        renewed.newCa = true;
    }

    renewed.names = machineNames();
    renewed.addresses = machineAddresses();
    QStringList alt;
    for (const QString& n : renewed.names) alt << QStringLiteral("DNS:") + n;
    for (const QString& a : renewed.addresses) alt << QStringLiteral("IP:") + a;
    // Every renewal draws a new server key; devices are unaffected, since they trust the CA and
    // not this key.
    const Key key = newKey();
    const Certificate cert = newCertificate(key.get(), renewed.names.value(0, QStringLiteral("localhost")), kServerDays,
                                            caCert.get());
    // Marks it as no CA, so the server's key cannot be used to issue certificates that devices
    // would accept.
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), caCert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
    addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alt.join(QLatin1Char(',')).toUtf8().constData());
    sign(cert.get(), caKey.get());
    writePrivately(settings.key, pemOf(key.get()), 0600, state);
    // The chain: a device that has the CA needs no more, one that asks for it sees whose it is.
    writePrivately(settings.certificate, pemOf(cert.get()) + pemOf(caCert.get()), 0644, state);
    // tm counts years from 1900 and months from 0, while QDate wants the real ones. X.509 times
    // are UTC, and the seconds are dropped.
    const ASN1_TIME* until = X509_get0_notAfter(cert.get());
    tm t{};
    ASN1_TIME_to_tm(until, &t);
    renewed.until = QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min), Qt::UTC);
    return renewed;
}

// Hashes the DER form, so line breaks or text around the PEM block do not change the result.
// SHA-256 gives 32 bytes, shown as 32 hex pairs with 31 colons: 95 characters.
std::string certificateFingerprint(const std::string& pem) {
    const Bio bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    const Certificate cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!cert || X509_digest(cert.get(), EVP_sha256(), digest, &n) != 1) {
        ERR_clear_error();
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(digest), int(n)).toHex(':').toUpper().toStdString();
}

// The file is parsed and written out again, so what is served is the certificate alone, without
// other text from the file. A missing or unreadable file counts as no CA.
std::string shopCaCertificate(const ServerSettings& settings) {
    const Certificate cert = certificateIn(shopCaFiles(settings).certificate);
    return cert ? pemOf(cert.get()) : std::string();
}

}  // namespace server
