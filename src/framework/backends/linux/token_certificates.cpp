// GnuTLS's PKCS#11 layer loads the modules p11-kit is configured with (the system's and, for an
// ordinary account, the user's), as GnuTLS's own client does: the tokens seen here are the ones
// the network process signs with.
#include "framework/backends/linux/token_certificates.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>
#include <gnutls/x509.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace kestrin::framework::gtk {
namespace {

struct GnutlsFree {
  void operator()(void* p) const { gnutls_free(p); }
};
struct CrtFree {
  void operator()(gnutls_x509_crt_int* crt) const { gnutls_x509_crt_deinit(crt); }
};

// The objects of one listing, released together.
struct ObjectList {
  gnutls_pkcs11_obj_t* objects = nullptr;
  unsigned count = 0;
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() {
    for (unsigned i = 0; i < count; ++i) gnutls_pkcs11_obj_deinit(objects[i]);
    gnutls_free(objects);
  }
};

std::string text_of(int (*read)(gnutls_x509_crt_t, gnutls_datum_t*, unsigned), gnutls_x509_crt_t crt) {
  gnutls_datum_t datum{};
  if (read(crt, &datum, 0) < 0) return {};
  std::unique_ptr<unsigned char, GnutlsFree> owned(datum.data);
  return std::string(reinterpret_cast<const char*>(datum.data), datum.size);
}

std::string token_label(gnutls_pkcs11_obj_t object) {
  char label[256];
  size_t size = sizeof label;
  if (gnutls_pkcs11_obj_get_info(object, GNUTLS_PKCS11_OBJ_TOKEN_LABEL, label, &size) < 0) return {};
  return std::string(label, strnlen(label, sizeof label));
}

// A certificate that a trust module marks as an authority (the system's trust store is one of
// p11-kit's modules), or that says it is one, is nobody's own.
bool is_authority(gnutls_pkcs11_obj_t object, gnutls_x509_crt_t crt) {
  unsigned flags = 0;
  if (gnutls_pkcs11_obj_get_flags(object, &flags) == 0 &&
      (flags & (GNUTLS_PKCS11_OBJ_FLAG_MARK_CA | GNUTLS_PKCS11_OBJ_FLAG_MARK_TRUSTED))) {
    return true;
  }
  return gnutls_x509_crt_get_ca_status(crt, nullptr) > 0;
}

}  // namespace

std::string key_uri_for(const std::string& certificate_uri) {
  constexpr std::string_view scheme = "pkcs11:";
  if (certificate_uri.rfind(scheme, 0) != 0) return {};
  std::string_view rest = std::string_view(certificate_uri).substr(scheme.size());
  std::string_view query;
  if (auto mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark);
    rest = rest.substr(0, mark);
  }
  const bool has_id = rest.find("id=") == 0 || rest.find(";id=") != std::string_view::npos;
  std::string out(scheme);
  bool first = true;
  auto add = [&](std::string_view part) {
    if (!first) out += ';';
    out += part;
    first = false;
  };
  while (!rest.empty()) {
    auto end = rest.find(';');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (part.rfind("type=", 0) == 0) continue;
    // A key need not carry its certificate's label; the id is what ties them.
    if (has_id && part.rfind("object=", 0) == 0) continue;
    if (!part.empty()) add(part);
  }
  add("type=private");
  out += query;
  return out;
}

TokenListing list_token_certificates() {
  TokenListing listing;
  ObjectList list;
  int status = gnutls_pkcs11_obj_list_import_url4(&list.objects, &list.count, "pkcs11:",
                                                  GNUTLS_PKCS11_OBJ_FLAG_CRT);
  if (status < 0) {
    listing.error = gnutls_strerror(status);
    return listing;
  }
  for (unsigned i = 0; i < list.count; ++i) {
    gnutls_pkcs11_obj_t object = list.objects[i];
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0) continue;
    std::unique_ptr<gnutls_x509_crt_int, CrtFree> crt(raw);
    if (gnutls_x509_crt_import_pkcs11(raw, object) < 0) continue;
    if (is_authority(object, raw)) continue;
    char* url = nullptr;
    if (gnutls_pkcs11_obj_export_url(object, GNUTLS_PKCS11_URL_GENERIC, &url) < 0 || !url) continue;
    std::unique_ptr<char, GnutlsFree> owned_url(url);
    ClientCertificate certificate;
    certificate.certificate_uri = url;
    certificate.key_uri = key_uri_for(certificate.certificate_uri);
    certificate.subject = text_of(gnutls_x509_crt_get_dn3, raw);
    certificate.issuer = text_of(gnutls_x509_crt_get_issuer_dn3, raw);
    certificate.token = token_label(object);
    certificate.expires = static_cast<std::int64_t>(gnutls_x509_crt_get_expiration_time(raw));
    listing.certificates.push_back(std::move(certificate));
  }
  return listing;
}

}  // namespace kestrin::framework::gtk
