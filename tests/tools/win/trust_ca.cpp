// Trusts a test CA in this Wine prefix only: adds a DER certificate to the current user's
// Root store (already there is fine).   trust_ca.exe <ca.der>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// crypt32 is loaded here so that the program's own libraries need not link it.
using OpenStore = HCERTSTORE(WINAPI*)(LPCSTR, DWORD, HCRYPTPROV_LEGACY, DWORD, const void*);
using AddEncoded = BOOL(WINAPI*)(HCERTSTORE, DWORD, const BYTE*, DWORD, DWORD, PCCERT_CONTEXT*);
using CloseStore = BOOL(WINAPI*)(HCERTSTORE, DWORD);

template <typename T>
T proc(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: trust_ca <ca.der>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<BYTE> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HMODULE crypt32 = LoadLibraryW(L"crypt32.dll");
  if (der.empty() || !crypt32) return 3;
  const auto open = proc<OpenStore>(crypt32, "CertOpenStore");
  const auto add = proc<AddEncoded>(crypt32, "CertAddEncodedCertificateToStore");
  const auto close = proc<CloseStore>(crypt32, "CertCloseStore");
  if (!open || !add || !close) return 3;
  HCERTSTORE store = open(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
  if (!store) return 4;
  const BOOL added = add(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                         CERT_STORE_ADD_USE_EXISTING, nullptr);
  const DWORD error = GetLastError();
  close(store, 0);
  if (!added) {
    fwprintf(stderr, L"trust_ca: the certificate was not added (error %lu)\n", error);
    return 5;
  }
  return 0;
}
